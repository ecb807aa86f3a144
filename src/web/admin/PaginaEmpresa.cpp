// The company: its texts on the tickets and reports, and the two pictures.
#include "web/admin/PaginasConfiguracao.h"

namespace {

// The fields read back from this page's post; CamposPostados is called with edicao true, so a
// field cleared in the form is passed as empty.
const QStringList kCamposEmpresa = {
    QStringLiteral("razaosocial"),  QStringLiteral("fantasia"),    QStringLiteral("endereco"),
    QStringLiteral("numeropredio"), QStringLiteral("complemento"), QStringLiteral("bairro"),
    QStringLiteral("cep"),          QStringLiteral("cidade"),      QStringLiteral("estado"),
    QStringLiteral("telefone"),     QStringLiteral("cnpj"),        QStringLiteral("cpf")};

// The options of the UF field: first an empty value shown as a dash, so that no state can be
// chosen, then the 27 abbreviations with value and text alike, 28 options in all.
TOpcoes Estados() {
    static const char* const siglas[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                         "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                         "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    TOpcoes opcoes{{QString(), QStringLiteral("—")}};
    for (const char* uf : siglas)
        opcoes.emplace_back(QLatin1String(uf), QLatin1String(uf));
    return opcoes;
}

// A stored picture is shown with its caption; empty bytes give a short note that there is no
// image.
QString Previa(const QByteArray& png, const QString& nome) {
    return png.isEmpty() ? QStringLiteral("<p class=\"nota\">%1: nenhuma imagem.</p>").arg(nome)
                         : QStringLiteral("<figure class=\"logo\">%1<figcaption>%2</figcaption></figure>")
                               .arg(ImagemHtml(png, nome), nome);
}

} // namespace

TRespostaAdmin PaginaEmpresa(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString titulo = QStringLiteral("Empresa");
    return GravaOuDesenha(
        pedido, titulo,
        [&] {
            // An upload that is absent yields empty bytes, which is what AlteraEmpresa receives
            // for a picture that was not sent.
            auto arquivo = [&](const char* campo) {
                const TArquivoEnviado* a = pedido.formulario->Arquivo(QLatin1String(campo));
                return a ? a->conteudo : QByteArray();
            };
            // A file field left empty keeps the stored picture; an empty file sent is refused.
            for (const char* campo : {"logotipo", "logorel"})
                if (const TArquivoEnviado* a = pedido.formulario->Arquivo(QLatin1String(campo));
                    a && a->conteudo.isEmpty())
                    throw EValorRecusado(QLatin1String(campo),
                                         QStringLiteral("O arquivo enviado está vazio."));
            // Reached only when neither upload was an empty file, so a refusal above is thrown
            // before anything is written; the texts and both pictures go to the configuration in
            // one call.
            configuracao.AlteraEmpresa(CamposPostados(pedido, kCamposEmpresa, true), arquivo("logotipo"),
                                       arquivo("logorel"));
            // After a successful save the browser is redirected to /empresa?gravado=1, and that
            // GET shows the saved notice.
            return DestinoGravado(pedido, QStringLiteral("/empresa"));
        },
        [&](const TRecusaHtml& recusa) {
            // The stored company is read on every draw; Valor below still prefers the posted
            // values after a refusal or a preview.
            const TEmpresaConfig empresa = configuracao.LeEmpresa();
            // Builds a plain text field; an empty dica writes no hint under it.
            auto campo = [&](const char* nome, const char* rotulo, int maximo, const char* dica = "") {
                const QString n = QLatin1String(nome);
                return TCampoHtml{n,
                                  QString::fromUtf8(rotulo),
                                  ETipoCampo::Texto,
                                  Valor(pedido, empresa.campos, n),
                                  {},
                                  {},
                                  QString::fromUtf8(dica),
                                  maximo,
                                  QString()};
            };
            std::vector<TCampoHtml> campos = {
                campo("razaosocial", "Razão social", 50),
                campo("fantasia", "Nome fantasia (impresso na senha)", 50),
                campo("endereco", "Endereço", 40),
                campo("numeropredio", "Número", 5),
                campo("complemento", "Complemento", 5),
                campo("bairro", "Bairro", 30),
                campo("cep", "CEP", 9, "8 dígitos"),
                campo("cidade", "Cidade", 50),
                campo("estado", "UF", 0),
                campo("telefone", "Telefone", 15, "DDD e número, só dígitos"),
                campo("cnpj", "CNPJ", 18, "Com os dígitos verificadores; deixe vazio se usar CPF"),
                campo("cpf", "CPF", 14, "Só se a empresa não tiver CNPJ"),
                {QStringLiteral("logotipo"),
                 QStringLiteral("Logotipo do quiosque"),
                 ETipoCampo::Arquivo,
                 {},
                 {},
                 {},
                 QStringLiteral("PNG, JPEG ou BMP de até 1 MB"),
                 0,
                 QString()},
                {QStringLiteral("logorel"),
                 QStringLiteral("Logotipo dos relatórios"),
                 ETipoCampo::Arquivo,
                 {},
                 {},
                 {},
                 QStringLiteral("PNG, JPEG ou BMP de até 1 MB"),
                 0,
                 QString()},
            };
            // These indexes follow the list above: 8 is estado, turned into a choice of states,
            // and 6 is cep; reordering the list means changing them.
            campos[8].tipo = ETipoCampo::Escolha;
            campos[8].opcoes = Estados();
            // Asks phones for a numeric keyboard on the CEP field; maxlength 9 still leaves room
            // for a hyphen.
            campos[6].atributos = QStringLiteral("inputmode=\"numeric\"");
            const QString previas =
                QStringLiteral("<div class=\"logos\">%1%2</div>")
                    .arg(Previa(empresa.logotipo, QStringLiteral("Logotipo do quiosque")),
                         Previa(empresa.logorel, QStringLiteral("Logotipo dos relatórios")));
            // The notice comes first, then the current pictures, then the form, which posts to
            // this page again.
            return AvisoHtml(Gravado(pedido), recusa) + previas +
                   FormularioHtml(pedido.base + QStringLiteral("/empresa"), pedido.csrf, campos, recusa,
                                  QStringLiteral("Gravar"));
        });
}
