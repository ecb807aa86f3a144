/*
 * Sends one e-mail through a single process-wide SMTP client while a status window shows the
 * recipient, the subject and the client's progress. The constructor creates the client, and
 * DefineContaEmail sets its host, port, login and TLS from the account. The caller then fills the
 * static message fields, and EnviarEmail builds the message, opens the window, sends it and closes
 * the window. The client reports progress to MostraStatus, which writes to the window and to the
 * optional AoInformarStatus hook. A failure stays in the window for kMilissegundosErro through the
 * replaceable Espera pause and is then rethrown.
 */
#include "untEnviaEmail.h"

#include "ClienteSMTP.h"
#include "platform/Excecoes.h"
#include "platform/gui/RegistroFormularios.h"
#include "ufrmStatusEnvioEmail.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

QString TEnviaEmail::destinatario;
QString TEnviaEmail::nomeDestinatario;
QString TEnviaEmail::copia;
QString TEnviaEmail::copiaOculta;
QString TEnviaEmail::assunto;
QPlainTextEdit* TEnviaEmail::corpo = nullptr;
QStringList* TEnviaEmail::anexos = nullptr;
std::function<void(const QString&)> TEnviaEmail::AoInformarStatus;

namespace {

// How long a failure stays on screen before EnviarEmail rethrows: 5000 ms.
constexpr int kMilissegundosErro = 5000;

// Shared state of the unit. It holds the client, which lives between a TEnviaEmail's construction
// and destruction, the sender address from DefineContaEmail, and the status window, which exists
// only during one EnviarEmail.
std::unique_ptr<TClienteSMTP> gCliente;
QString gRemetente;
std::unique_ptr<QWidget> gJanela;

// The first rule whose text occurs in the account address decides (case-sensitive).
struct RegraDominio {
    const char* texto;
    ModoTLS tls;
};
constexpr RegraDominio kDominios[] = {
    {"@gmail", ModoTLS::Implicito}, {"@hotmail", ModoTLS::Explicito}, {"@yahoo", ModoTLS::Explicito},
    {"@r7", ModoTLS::Implicito},    {"@bol", ModoTLS::Explicito},
};

// Keeps painting while the error stays on screen; the user's clicks and keys wait.
void EsperaPintando(int milissegundos) {
    // A local event loop ended by a single-shot timer. ExcludeUserInputEvents keeps clicks and
    // keys queued while paint and timer events still run, so the red error stays visible.
    QEventLoop laco;
    QTimer::singleShot(milissegundos, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

// Every use of the client goes through here. Using the unit after the destructor, or before any
// constructor, therefore raises Exception instead of dereferencing null.
TClienteSMTP& Cliente() {
    if (!gCliente)
        throw Exception(QStringLiteral("O cliente de e-mail não foi criado."));
    return *gCliente;
}

// qobject_cast gives null both when no window exists and when the registry produced a widget of
// another class.
TFrmStatusEnvioEmail* Janela() {
    return qobject_cast<TFrmStatusEnvioEmail*>(gJanela.get());
}

void MostraStatus(const QString& texto) {
    if (TFrmStatusEnvioEmail* janela = Janela()) {
        janela->LblStatus->setText(texto);
        // repaint paints at once instead of queueing an update for the event loop.
        janela->repaint();
    }
    if (TEnviaEmail::AoInformarStatus)
        TEnviaEmail::AoInformarStatus(texto);
}

// From the last entry to the first: blank entries leave the list, the others are attached, so
// the attachments come in the reverse order of the list.
QStringList AnexosDaLista() {
    // Walking backwards lets removeAt drop entries without shifting the indexes still to visit.
    // Example: {"a.pdf", " ", "b.txt"} becomes {"a.pdf", "b.txt"} in the caller's list, and the
    // function returns {"b.txt", "a.pdf"}.
    QStringList ordem;
    if (TEnviaEmail::anexos == nullptr)
        return ordem;
    QStringList& lista = *TEnviaEmail::anexos;
    for (qsizetype i = lista.size() - 1; i >= 0; --i) {
        if (lista[i].isEmpty() || lista[i] == QLatin1String(" "))
            lista.removeAt(i);
        else
            ordem.append(lista[i]);
    }
    return ordem;
}

TMensagemEmail MontaMensagem() {
    TMensagemEmail m;
    // Remetente pairs gRemetente with the client's Username; both hold the account address after
    // DefineContaEmail. The copy and blind copy get one address each with an empty second field,
    // and stay unset when their field is blank.
    m.Remetente = {gRemetente, Cliente().Username};
    m.Destinatarios = {{TEnviaEmail::destinatario, TEnviaEmail::nomeDestinatario}};
    if (!TEnviaEmail::copia.isEmpty())
        m.Copias = {{TEnviaEmail::copia, QString()}};
    if (!TEnviaEmail::copiaOculta.isEmpty())
        m.CopiasOcultas = {{TEnviaEmail::copiaOculta, QString()}};
    m.Corpo = TEnviaEmail::corpo != nullptr ? TEnviaEmail::corpo->toPlainText() : QString();
    m.Assunto = TEnviaEmail::assunto;
    m.Anexos = AnexosDaLista();
    return m;
}

// Registers the form first so the registry's Cria finds the name, then creates the window once per
// send and clears its three labels. The recipient line is destinatario;copia, so "a@x" with no
// copy shows "a@x;". processEvents lets the window appear before control returns to the send.
void AbreJanelaStatus() {
    RegistraFrmStatusEnvioEmail();
    if (!gJanela)
        gJanela.reset(RegistroFormularios::Cria(QStringLiteral("TFrmStatusEnvioEmail"), nullptr));
    TFrmStatusEnvioEmail* janela = Janela();
    if (janela == nullptr)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    for (QLabel* rotulo : {janela->LblStatus, janela->StcTxtDestinatario, janela->StcTxtAssunto})
        rotulo->clear();
    janela->StcTxtDestinatario->setText(TEnviaEmail::destinatario + u';' + TEnviaEmail::copia);
    janela->StcTxtAssunto->setText(TEnviaEmail::assunto);
    janela->show();
    janela->repaint();
    QCoreApplication::processEvents();
}

// Beeps and pauses through Espera even without a window, so every failed send spends the error
// time before the exception goes on.
void MostraErro(const QString& mensagem) {
    if (TFrmStatusEnvioEmail* janela = Janela()) {
        janela->MostraErro(mensagem);
        janela->repaint();
    }
    QApplication::beep();
    TEnviaEmail::Espera(kMilissegundosErro);
}

// The unit's own Exception carries its text in Message(). Any other standard exception gives
// what(), decoded from the local 8-bit encoding.
QString TextoDe(const std::exception& e) {
    if (const auto* nosso = dynamic_cast<const Exception*>(&e))
        return nosso->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// Defined after the anonymous namespace because its default, EsperaPintando, is declared inside
// it.
std::function<void(int)> TEnviaEmail::Espera = EsperaPintando;

TEnviaEmail::TEnviaEmail() {
    // Replaces any existing client, which is destroyed along with its settings. DefineContaEmail
    // must be called again afterwards.
    gCliente = std::make_unique<TClienteSMTP>();
}

TEnviaEmail::~TEnviaEmail() {
    gCliente.reset();
}

const TClienteSMTP* TEnviaEmail::ClienteSMTP() {
    return gCliente.get();
}

// The unnamed parameters are ignored. A port that is not a number becomes 0: "587" gives 587,
// while "" or "abc" gives 0.
void TEnviaEmail::DefineContaEmail(const QString& p_SMTP, const QString& p_Email, const QString&,
                                   const QString& p_Senha, const QString&, const QString& p_Porta,
                                   const QString& p_Aut_SSL) {
    TClienteSMTP& c = Cliente();
    bool numero = false;
    const int porta = p_Porta.toInt(&numero);
    c.Host = p_SMTP;
    c.Port = numero ? porta : 0;
    gRemetente = p_Email;
    c.Username = p_Email;
    c.Password = p_Senha;
    // The client's progress texts go to MostraStatus, and from there to the window and the hook.
    c.OnStatus = MostraStatus;
    c.AuthType = TipoAutenticacao::Padrao;
    c.UseTLS = ModoTLS::Nenhum;
    // A matching domain sets TLS and returns at once, so p_Aut_SSL is read only for addresses that
    // no rule matches. Those addresses keep ModoTLS::Nenhum.
    for (const RegraDominio& regra : kDominios) {
        if (p_Email.contains(QLatin1String(regra.texto), Qt::CaseSensitive)) {
            c.UseTLS = regra.tls;
            return;
        }
    }
    if (p_Aut_SSL == QLatin1String("S"))
        c.AuthType = TipoAutenticacao::SaslLogin;
}

// Clears the message fields but not the account. The body editor and the attachment list stay
// attached and only lose their contents.
void TEnviaEmail::InicializaEmail() {
    destinatario.clear();
    nomeDestinatario.clear();
    copia.clear();
    copiaOculta.clear();
    assunto.clear();
    if (corpo != nullptr)
        corpo->clear();
    if (anexos != nullptr)
        anexos->clear();
}

// Returns false before building anything when no account address was set. The message is built
// before the window opens, so blank attachments leave the caller's list even when the send then
// fails.
bool TEnviaEmail::EnviarEmail() {
    const TClienteSMTP& cliente = Cliente();
    if (cliente.Username.isEmpty())
        return false;
    const TMensagemEmail mensagem = MontaMensagem();
    // The guard closes and destroys the window on every exit: after a success, after the catch
    // rethrows, and when AbreJanelaStatus itself throws.
    const auto fecha = qScopeGuard([] {
        if (gJanela)
            gJanela->close();
        gJanela.reset();
    });
    try {
        AbreJanelaStatus();
        cliente.Envia(mensagem);
        return true;
    } catch (const std::exception& e) {
        // The error is shown, with its pause, before the same exception object is rethrown
        // unchanged.
        MostraErro(TextoDe(e));
        throw;
    }
}
