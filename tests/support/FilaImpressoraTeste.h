#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS queue of the test's own: the shared queues are never paused or removed. It prints PDFs
// into a folder of its own (so its jobs can be counted) and is this process's default printer
// through PRINTER and LPDEST, which libcups and Qt honour. Removed at the end.
class FilaImpressoraTeste {
public:
    FilaImpressoraTeste();
    ~FilaImpressoraTeste();
    FilaImpressoraTeste(const FilaImpressoraTeste&) = delete;
    FilaImpressoraTeste& operator=(const FilaImpressoraTeste&) = delete;

    // The scheduler runs and the queues can be administered (the test script starts CUPS).
    static bool Disponivel();

    const QString& Nome() const { return m_nome; }
    void Pausa();
    void Retoma();
    void Recusa();
    void Aceita();
    void Remove();
    void Cria();
    // Jobs stay held after they were accepted: accepted, never printed.
    void RetemTrabalhos();
    // Refuses the jobs of this user while the queue itself looks ready.
    void NegaAoUsuario();

    // The PDFs printed so far, once no job of the queue is waiting (at most 20 s).
    QStringList Impressos() const;

private:
    void Admin(const QString& programa, const QStringList& argumentos) const;

    QString m_nome;
    QTemporaryDir m_saida;
    QByteArray m_printerAnterior;
    QByteArray m_lpdestAnterior;
};
