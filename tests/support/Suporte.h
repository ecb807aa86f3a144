#pragma once

#include "platform/gui/CaixaMensagem.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A program folder of its own for one test: PastaAplicacao points into it and it is the current
// directory for the life of the object.
class PastaProgramaTeste {
public:
    explicit PastaProgramaTeste(const QString& nomePrograma = QStringLiteral("senhas"));
    ~PastaProgramaTeste();
    PastaProgramaTeste(const PastaProgramaTeste&) = delete;
    PastaProgramaTeste& operator=(const PastaProgramaTeste&) = delete;

    QString Pasta() const; // ends in "/"
    QString Caminho(const QString& relativo) const;
    void EscreveArquivo(const QString& relativo, const QByteArray& conteudo) const;
    QString LeArquivo(const QString& relativo) const;

private:
    QTemporaryDir m_dir;
    QString m_dirAnterior;
};

// Captures the platform's standard message boxes for the life of the object.
struct CaixaCapturada {
    QString texto;
    QString titulo;
    IconeCaixa icone;
};

class CapturaCaixas {
public:
    CapturaCaixas();
    ~CapturaCaixas();
    std::vector<CaixaCapturada> caixas;
};

// Sets an environment variable for the life of the object; restores or removes it afterwards.
class VariavelAmbienteTeste {
public:
    VariavelAmbienteTeste(const char* nome, const QByteArray& valor);
    ~VariavelAmbienteTeste();
    VariavelAmbienteTeste(const VariavelAmbienteTeste&) = delete;
    VariavelAmbienteTeste& operator=(const VariavelAmbienteTeste&) = delete;

private:
    const char* m_nome;
    bool m_existia;
    QByteArray m_anterior;
};

// The demo office's first terminal (mode TD, attending CA, IN and AP).
inline const QString kTerminal1 = QStringLiteral("02-00-00-00-00-01");

// Folder of the build tree (programs, template database).
QString PastaBuild();
QString PastaFontes();

// The text of today's log file of the running program; empty when there is none.
QString TextoDoLogDoDia();

// What a program prints on its standard output; empty when it fails or takes over 20 s.
QString SaidaDe(const QString& programa, const QStringList& argumentos);
// The text of a PDF file as pdftotext lays it out; empty when it cannot be read.
QString TextoDoPdf(const QString& arquivo);
// The barcodes and QR codes a reader (zbarimg) finds in a PNG file, or on the first page of a
// PDF file, as "TYPE:data", sorted; empty when it finds none.
QStringList CodigosLidos(const QString& arquivo);
