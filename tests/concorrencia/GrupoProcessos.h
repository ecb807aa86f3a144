#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// What one helper process left behind.
struct ResultadoProcesso {
    QStringList argumentos;
    bool terminou = false; // ended by itself before the deadline
    int codigo = -1;
    QStringList linhas; // stdout, one entry per line
    QString erros;      // stderr

    bool Sucesso() const { return terminou && codigo == 0; }
    // The fields after `marca` of every stdout line that starts with it.
    std::vector<QStringList> Registros(const QString& marca) const;
    QString Descricao() const; // for failure messages
};

// Several helper processes (qir_teste_processo) released at the same moment: each is started, its
// "PRONTO" awaited, and only then are all told to begin, so their work really overlaps.
class GrupoProcessos {
public:
    GrupoProcessos() = default;
    ~GrupoProcessos();
    GrupoProcessos(const GrupoProcessos&) = delete;
    GrupoProcessos& operator=(const GrupoProcessos&) = delete;

    void Adiciona(const QStringList& argumentos);
    // Runs them all; a process still running at the deadline is killed and reported unfinished.
    std::vector<ResultadoProcesso> Executa(int prazoMs);

private:
    struct TProcesso {
        std::unique_ptr<QProcess> processo;
        QStringList argumentos;
        QByteArray saida;
    };
    bool AguardaPronto(TProcesso& p, int restanteMs);

    std::vector<TProcesso> m_processos;
};

// Success when every helper ended by itself with exit code 0; otherwise each failure's description.
::testing::AssertionResult TodosTerminaramBem(const std::vector<ResultadoProcesso>& resultados);
