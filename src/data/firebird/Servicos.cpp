/*
 * Runs service-manager requests. TGerenciador attaches to a server's, or the embedded engine's,
 * service_mgr and detaches when it goes out of scope. ObtemVersaoServidor sends one information
 * query and walks the tagged reply. The backup and restore functions build a start request with
 * PedidoCopia and let Executa pass the verbose output on line by line. Once that output ends with
 * an empty line, Executa polls until the service reports it stopped, so the destructor's detach
 * does not overlap it.
 */
#include "Servicos.h"

#include "Interno.h"

#include <chrono>
#include <ibase.h>
#include <memory>
#include <thread>

using namespace FbInterno;

namespace {

using XpbPtr = std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)>;

// The builder is disposed when the pointer goes, also when the Verifica after it throws.
XpbPtr NovoXpb(TStatus& status, unsigned tipo) {
    XpbPtr xpb(Util()->getXpbBuilder(&status, tipo, nullptr, 0),
               [](Firebird::IXpbBuilder* x) { x->dispose(); });
    status.Verifica();
    return xpb;
}

// An attachment to a server's services manager, detached when it goes.
class TGerenciador final {
public:
    TGerenciador(const QString& servidor, const QString& usuario, const QString& senha) {
        TStatus status;
        XpbPtr spb = NovoXpb(status, Firebird::IXpbBuilder::SPB_ATTACH);
        spb->insertString(&status, isc_spb_user_name, usuario.toUtf8().constData());
        spb->insertString(&status, isc_spb_password, senha.toUtf8().constData());
        // An empty server name means the embedded engine: the config item selects the engine
        // provider, and the name is plain service_mgr instead of host:service_mgr.
        if (servidor.isEmpty())
            spb->insertString(&status, isc_spb_config, "Providers=Engine12");
        status.Verifica();
        const QByteArray nome = (servidor.isEmpty() ? QString() : servidor + u':').toUtf8() + "service_mgr";
        TRef<Firebird::IProvider> provedor(Master()->getDispatcher());
        m_servico.Troca(provedor->attachServiceManager(
            &status, nome.constData(), spb->getBufferLength(&status), spb->getBuffer(&status)));
        status.Verifica(true);
    }
    ~TGerenciador() {
        TStatus status;
        m_servico->detach(&status);
        if (!status.Falhou())
            m_servico.Solta();
    }
    TGerenciador(const TGerenciador&) = delete;
    TGerenciador& operator=(const TGerenciador&) = delete;

    Firebird::IService* operator->() const { return m_servico.get(); }

    // Starts the action `spb` holds and hands its output on, line by line, until it ends; a
    // failed action throws from the query that meets its end.
    void Executa(Firebird::IXpbBuilder& spb, const TLinhaServico& linha) {
        TStatus status;
        m_servico->start(&status, spb.getBufferLength(&status), spb.getBuffer(&status));
        status.Verifica();
        const unsigned char pedido[] = {isc_info_svc_line};
        for (;;) {
            unsigned char resposta[2048] = {};
            // Each reply is the isc_info_svc_line tag, a 2-byte little-endian length and the text
            // from byte 3: [tag, 5, 0, h, e, l, l, o] gives hello.
            m_servico->query(&status, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
            status.Verifica();
            if (resposta[0] != isc_info_svc_line)
                return;
            const int tamanho = isc_portable_integer(resposta + 1, 2);
            // A zero length marks the end of the output; a length above the 2045 bytes the buffer
            // holds after its 3-byte header is treated the same way.
            if (tamanho <= 0 || tamanho > static_cast<int>(sizeof resposta) - 3)
                return EsperaTerminar(); // an empty line: the action is over
            if (linha)
                linha(QString::fromUtf8(reinterpret_cast<const char*>(resposta + 3), tamanho));
        }
    }

private:
    // The engine's service thread still tidies up after its last line: detached before it ends,
    // it would work on what the detach freed.
    void EsperaTerminar() {
        const unsigned char pedido[] = {isc_info_svc_running};
        // At most 6000 polls 10 ms apart, about one minute; a failed query, a different tag or a
        // running flag of 0 ends the wait sooner.
        for (int i = 0; i < 6000; ++i) {
            TStatus status;
            unsigned char resposta[16] = {};
            m_servico->query(&status, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
            if (status.Falhou() || resposta[0] != isc_info_svc_running ||
                isc_portable_integer(resposta + 1, 4) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TRef<Firebird::IService> m_servico;
};

// The start of backup or restore: the action, both names and verbose output.
XpbPtr PedidoCopia(TStatus& status, unsigned char acao, const QString& banco, const QString& arquivo,
                   int opcoes) {
    XpbPtr spb = NovoXpb(status, Firebird::IXpbBuilder::SPB_START);
    // The action tag opens the block and the items after it are its arguments; isc_spb_verbose
    // makes the engine report its progress as the output lines Executa reads.
    spb->insertTag(&status, acao);
    spb->insertString(&status, isc_spb_dbname, banco.toUtf8().constData());
    spb->insertString(&status, isc_spb_bkp_file, arquivo.toUtf8().constData());
    spb->insertInt(&status, isc_spb_options, opcoes);
    spb->insertTag(&status, isc_spb_verbose);
    status.Verifica();
    return spb;
}

} // namespace

QString TVersaoServidor::Texto() const {
    // For example, texts A and B with service version 2 give A B 2.
    return QStringLiteral("%1 %2 %3").arg(versao, implementacao).arg(versaoServico);
}

TVersaoServidor ObtemVersaoServidor(const QString& servidor, const QString& usuario, const QString& senha) {
    TGerenciador servico(servidor, usuario, senha);
    TStatus status;
    const unsigned char pedido[] = {isc_info_svc_server_version, isc_info_svc_implementation,
                                    isc_info_svc_version};
    unsigned char resposta[1024] = {};
    servico->query(&status, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
    status.Verifica();

    // The answer: each item's tag, then a 2-byte length and a text, or a 4-byte number.
    TVersaoServidor versao;
    const unsigned char* p = resposta;
    const unsigned char* const fim = resposta + sizeof resposta;
    // Reads a little-endian number of `bytes` bytes at p and moves p past it.
    const auto numero = [&](int bytes) {
        const int n = isc_portable_integer(p, static_cast<short>(bytes));
        p += bytes;
        return n;
    };
    while (p < fim && *p != isc_info_end) {
        const unsigned char item = *p++;
        // isc_info_svc_version carries a 4-byte number with no length in front, unlike the two
        // text items.
        if (item == isc_info_svc_version) {
            versao.versaoServico = numero(4);
            continue;
        }
        const int tamanho = numero(2);
        // A negative length or one that runs past the buffer's end stops the walk, keeping what
        // was read so far.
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
    return versao;
}

void CopiaBancoPeloServidor(const QString& servidor, const QString& usuario, const QString& senha,
                            const QString& banco, const QString& arquivo, const TLinhaServico& linha) {
    TGerenciador servico(servidor, usuario, senha);
    TStatus status;
    // Backup passes no options here; the 0 only fills the isc_spb_options item.
    XpbPtr spb = PedidoCopia(status, isc_action_svc_backup, banco, arquivo, 0);
    servico.Executa(*spb, linha);
}

void RestauraBancoPeloServidor(const QString& servidor, const QString& usuario, const QString& senha,
                               const QString& arquivo, const QString& banco, const TLinhaServico& linha) {
    TGerenciador servico(servidor, usuario, senha);
    TStatus status;
    // Create only: an existing database is never replaced.
    XpbPtr spb = PedidoCopia(status, isc_action_svc_restore, banco, arquivo, isc_spb_res_create);
    servico.Executa(*spb, linha);
}
