/*
 * Builds the text of a batch script that replaces a program with a new copy, and picks a free file
 * name for that script. TextoArquivoLote quotes any path that holds a space, derives the .OLD name
 * through NomeArquivoAntigo and joins the lines with CR LF. NomeArquivoLote probes numbered .TMP
 * names in a folder and returns the first free one, with a .BAT extension.
 */
#include "ArquivoLote.h"

#include "platform/Texto.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// The command processor splits its arguments at spaces.
QString ArgumentoLote(const QString& texto) {
    // Only a space triggers quoting: "Meu Prog.EXE" is wrapped in double quotes, while "QIR.EXE"
    // stays bare.
    return texto.contains(u' ') ? u'"' + texto + u'"' : texto;
}

} // namespace

QString NomeArquivoAntigo(const QString& nomePrograma) {
    return ChangeFileExt(nomePrograma, QStringLiteral(".OLD"));
}

QByteArray TextoArquivoLote(const QString& N, const QString& T, const QString& B) {
    const QString n = ArgumentoLote(N);
    // The rename and the exists test form a loop. While N is still present, the script jumps back
    // to :Label1, so the move and the call run only after the rename has succeeded.
    const QStringList linhas = {
        QStringLiteral(":Label1"),
        QStringLiteral("@echo off"),
        QStringLiteral("ren ") + n + u' ' + ArgumentoLote(NomeArquivoAntigo(N)),
        QStringLiteral("if Exist ") + n + QStringLiteral(" goto :Label1"),
        QStringLiteral("move ") + ArgumentoLote(T + N) + u' ' + n,
        QStringLiteral("Call  ") + n,
        QStringLiteral("del ") + ArgumentoLote(B),
    };
    QByteArray texto;
    for (const QString& linha : linhas)
        texto += linha.toLatin1() + "\r\n";
    return texto;
}

QString NomeArquivoLote(const QString& pasta) {
    const QString base = pasta.endsWith(u'/') ? pasta : pasta + u'/';
    // The service counts up from a start of its own until a name is free.
    quint32 numero = QRandomGenerator::global()->bounded(1u, 0x10000u);
    // After 0xFFFF the counter wraps back to 1, so from a random start each of the 65535 names is
    // tried at most once.
    for (int tentativa = 0; tentativa < 0xFFFF; ++tentativa, numero = numero % 0xFFFF + 1) {
        const QString nome = QString::number(numero, 16).toUpper();
        QFile vazio(base + nome + QStringLiteral(".TMP"));
        if (vazio.exists())
            continue;
        // NewOnly makes the create fail if the file now exists. Any failure here ends the search
        // with an empty name instead of trying the next number.
        if (!vazio.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QString(); // the folder takes no new file
        vazio.close();
        // The empty probe file is deleted again, so the returned .BAT name is not created on disk
        // here.
        vazio.remove();
        return nome + QStringLiteral(".BAT");
    }
    return QString();
}
