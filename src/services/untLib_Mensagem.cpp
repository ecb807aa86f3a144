/*
 * Shows the shared message dialog through the form registry, and sends connection failures either
 * to a destination the program installs or to that dialog. The positional ExibeMensagem packs its
 * arguments into ParametrosMensagem. The other overload creates the dialog by name, supplies a
 * wait when none was given, runs it modally and returns its Resposta. The failure destination is
 * one function object held in a function-local static, set by DefineDestinoFalhaConexao and read
 * by EntregaFalhaConexao.
 */
#include "untLib_Mensagem.h"

#include "platform/Excecoes.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/RegistroFormularios.h"
#include "ufrmMensagem.h"

#include <memory>

namespace {
// A function-local static is built on first use, so every caller reaches the same object whatever
// the order of static initialization.
std::function<void(const QString&)>& DestinoFalhaConexao() {
    static std::function<void(const QString&)> destino;
    return destino;
}
} // namespace

int ExibeMensagem(int numero, const QString& texto, int tipo, const QString& textoConfirmacao,
                  const QString& caminhoArquivo, int tempoEsperaMs, const QStringList& legendas,
                  int botaoPadrao) {
    return ExibeMensagem(ParametrosMensagem{numero, texto, tipo, textoConfirmacao, caminhoArquivo,
                                            tempoEsperaMs, legendas, botaoPadrao});
}

int ExibeMensagem(const ParametrosMensagem& parametros) {
    RegistraFrmMensagem();
    // The unique_ptr destroys the dialog when the function returns, after Resposta has been read.
    std::unique_ptr<QWidget> janela(RegistroFormularios::Cria(QStringLiteral("TFrmMensagem")));
    auto* dialogo = qobject_cast<TFrmMensagem*>(janela.get());
    if (dialogo == nullptr)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));

    // A box without a time of its own closes by itself while the program starts unattended.
    ParametrosMensagem p = parametros;
    // A zero or negative wait both count as none; PrazoCaixas() supplies the wait instead.
    if (p.tempoEsperaMs <= 0)
        p.tempoEsperaMs = PrazoCaixas();
    dialogo->Configura(p);
    DefineCursorTela(CursorTela::Padrao);
    dialogo->exec();
    return dialogo->Resposta;
}

int AvisaFalhaConexao(int numero, const QString& texto) {
    // Tipo 16 is the error icon with only OK. The box is skipped when a destination took the text.
    return EntregaFalhaConexao(texto) ? 0 : ExibeMensagem(numero, texto, 16);
}

bool EntregaFalhaConexao(const QString& texto) {
    // An empty std::function means no destination, which is also the state after
    // DefineDestinoFalhaConexao receives an empty one.
    if (!DestinoFalhaConexao())
        return false;
    DestinoFalhaConexao()(texto);
    return true;
}

void DefineDestinoFalhaConexao(std::function<void(const QString& detalhes)> destino) {
    DestinoFalhaConexao() = std::move(destino);
}

// Only 114 to 118 have a text, each starting with CR LF. Any other number gives an empty string.
QString TextoMensagemPadrao(int numero) {
    switch (numero) {
    case 114:
        return QStringLiteral("\r\nData inicial não informada ou não é uma data válida.");
    case 115:
        return QStringLiteral("\r\nData final não informada ou não é uma data válida.");
    case 116:
        return QStringLiteral("\r\nData inicial é maior que a data atual.");
    case 117:
        return QStringLiteral("\r\nData final é maior que a data atual.");
    case 118:
        return QStringLiteral("\r\nData inicial é maior que a data final.");
    default:
        return QString();
    }
}
