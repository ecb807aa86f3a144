#include "Servicos.h"

#include "Interno.h"

#include <ibase.h>
#include <memory>

using namespace FbInterno;

namespace {

using XpbPtr = std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)>;

XpbPtr NovoXpb(TStatus& status, unsigned tipo) {
    XpbPtr xpb(Util()->getXpbBuilder(&status, tipo, nullptr, 0),
               [](Firebird::IXpbBuilder* x) { x->dispose(); });
    status.Verifica();
    return xpb;
}

} // namespace

QString TVersaoServidor::Texto() const {
    return QStringLiteral("%1 %2 %3").arg(versao, implementacao).arg(versaoServico);
}

TVersaoServidor ObtemVersaoServidor(const QString& servidor, const QString& usuario, const QString& senha) {
    TStatus status;
    XpbPtr spb = NovoXpb(status, Firebird::IXpbBuilder::SPB_ATTACH);
    spb->insertString(&status, isc_spb_user_name, usuario.toUtf8().constData());
    spb->insertString(&status, isc_spb_password, senha.toUtf8().constData());
    if (servidor.isEmpty())
        spb->insertString(&status, isc_spb_config, "Providers=Engine12");
    status.Verifica();
    const QByteArray nome = (servidor.isEmpty() ? QString() : servidor + u':').toUtf8() + "service_mgr";

    TRef<Firebird::IProvider> provedor(Master()->getDispatcher());
    TRef<Firebird::IService> servico(provedor->attachServiceManager(
        &status, nome.constData(), spb->getBufferLength(&status), spb->getBuffer(&status)));
    status.Verifica(true);

    const unsigned char pedido[] = {isc_info_svc_server_version, isc_info_svc_implementation,
                                    isc_info_svc_version};
    unsigned char resposta[1024] = {};
    servico->query(&status, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
    status.Verifica();

    // The answer: each item's tag, then a 2-byte length and a text, or a 4-byte number.
    TVersaoServidor versao;
    const unsigned char* p = resposta;
    const unsigned char* const fim = resposta + sizeof resposta;
    const auto numero = [&](int bytes) {
        const int n = isc_portable_integer(p, static_cast<short>(bytes));
        p += bytes;
        return n;
    };
    while (p < fim && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_version) {
            versao.versaoServico = numero(4);
            continue;
        }
        const int tamanho = numero(2);
        if (tamanho < 0 || p + tamanho > fim)
            break;
        const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(p), tamanho);
        p += tamanho;
        if (item == isc_info_svc_server_version)
            versao.versao = texto;
        else if (item == isc_info_svc_implementation)
            versao.implementacao = texto;
        else
            break; // truncated or unknown: what was read stays
    }
    servico->detach(&status);
    if (!status.Falhou())
        servico.Solta();
    return versao;
}
