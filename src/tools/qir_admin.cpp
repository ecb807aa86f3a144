// qir-admin: the office's database tool.
#include "data/firebird/Anexo.h"
#include "platform/Configuracoes.h"
#include "platform/DataHora.h"
#include "platform/Processo.h"
#include "platform/SaidaPadrao.h"
#include "platform/VersaoArquivo.h"
#include "platform/report/Relatorio.h"
#include "printing/SenhaImpressa.h"
#include "tools/AdminBanco.h"
#include "tools/AdminEmail.h"
#include "tools/AdminTerminais.h"
#include "tools/AdminUsuarios.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString VersaoDoPrograma() {
    const NumerosVersao v = VersaoCompilada();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

QString TextoUso() {
    return QStringLiteral(
        "Uso: qir-admin COMANDO ARGUMENTOS\n"
        "  init LOCAL                                     cria o banco (ou aplica as migrações que faltam)\n"
        "  demo LOCAL                                     carrega o escritório de demonstração\n"
        "  register-version LOCAL PROGRAMA VERSAO [ARQUIVO.zip]  registra a versão de um módulo\n"
        "  preview-ticket MODELO SAIDA.png|SAIDA.pdf [LOCAL [ID_SENHA]]  mostra como o modelo imprime uma "
        "senha\n"
        "  terminal LOCAL MAC MODO SIGLA[,SIGLA...] [NOME]  cadastra (ou atualiza) um terminal e mostra "
        "sua chave;\n"
        "                                                 NOME: como o painel de chamadas o mostra "
        "e anuncia\n"
        "  recall-limit LOCAL [N]                         mostra (ou define) quantas vezes uma senha pode "
        "ser chamada novamente\n"
        "  calls LOCAL [AAAA-MM-DD]                       lista as chamadas do dia (hoje, sem data)\n"
        "  issue-ticket LOCAL SIGLA [normal|preferential] [QUANTIDADE]  emite senhas como o quiosque, sem "
        "imprimir\n"
        "  mail-account LOCAL USERID ENDERECO SMTP PORTA S|N  grava a conta de e-mail de um usuário "
        "(senha lida da entrada padrão; S = autenticação)\n"
        "  send-test-mail LOCAL USERID PARA               envia um e-mail de teste pela conta do usuário\n"
        "  user LOCAL LOGIN \"Nome completo\" [--supervisor]  cadastra (ou renomeia) um usuário; --supervisor:\n"
        "                                                 pode entrar no painel do gerente (qir-web)\n"
        "  user-password LOCAL LOGIN                      define a senha do usuário (lida da entrada padrão;\n"
        "                                                 ao menos 8 caracteres)\n"
        "  demo-day LOCAL [AAAA-MM-DD]                    preenche um dia passado (ontem, sem data) com um dia\n"
        "                                                 de atendimento de demonstração\n"
        "  --help                                         mostra esta ajuda\n"
        "LOCAL: caminho de um arquivo (banco embutido) ou servidor:caminho (servidor Firebird).\n"
        "MODO: PN preferenciais primeiro, NP normais primeiro, SP só preferenciais, SN só normais, TD todas\n"
        "      pela relação preferencial/normal do escritório; outros modos são recusados.\n"
        "preview-ticket usa dados de demonstração, ou a empresa e uma senha do banco quando LOCAL é dado.\n");
}

int Uso() {
    ErroPadrao() << TextoUso();
    return 2;
}

bool PedeAjuda(const QStringList& args) {
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// The positions of each command's arguments that name a file or a database.
QList<int> PosicoesDeCaminho(const QString& comando) {
    static const QHash<QString, QList<int>> posicoes = {
        {QStringLiteral("init"), {1}},
        {QStringLiteral("demo"), {1}},
        {QStringLiteral("register-version"), {1, 4}},
        {QStringLiteral("preview-ticket"), {1, 2, 3}},
        {QStringLiteral("mail-account"), {1}},
        {QStringLiteral("send-test-mail"), {1}},
        {QStringLiteral("terminal"), {1}},
        {QStringLiteral("issue-ticket"), {1}},
        {QStringLiteral("user"), {1}},
        {QStringLiteral("user-password"), {1}},
        {QStringLiteral("demo-day"), {1}},
    };
    return posicoes.value(comando);
}

// An option where a path belongs would otherwise become a file of that name.
QString OpcaoNoLugarDeCaminho(const QStringList& args) {
    for (const int i : PosicoesDeCaminho(args.value(0)))
        if (args.value(i).startsWith(u'-'))
            return args[i];
    return QString();
}

int Init(const QString& local) {
    const auto r = TAdminBanco(local).Inicializa();
    SaidaPadrao() << (r.criado ? "Banco criado: " : "Banco existente: ") << local << "\n";
    if (r.aplicadas.isEmpty())
        SaidaPadrao() << "Nenhuma migração pendente.\n";
    for (const QString& m : r.aplicadas)
        SaidaPadrao() << "Migração aplicada: " << m << "\n";
    return 0;
}

int Demo(const QString& local) {
    TAdminBanco(local).CarregaDemo(VersaoDoPrograma());
    SaidaPadrao() << "Escritório de demonstração carregado em " << local << " (versão do quiosque "
                  << VersaoDoPrograma() << ").\n";
    return 0;
}

int RegistraVersao(const QStringList& args) {
    QByteArray arquivo;
    if (args.size() > 4) {
        QFile zip(args[4]);
        if (!zip.open(QIODevice::ReadOnly)) {
            ErroPadrao() << "Não foi possível ler " << args[4] << ": " << zip.errorString() << "\n";
            return 1;
        }
        arquivo = zip.readAll();
    }
    TAdminBanco(args[1]).RegistraVersao(args[2], args[3], arquivo);
    SaidaPadrao() << "Versão " << args[3] << " de " << args[2].toUpper() << " registrada.\n";
    return 0;
}

// The company and a ticket from the database (the given one, else the latest).
void DadosDoBanco(const QString& local, const QString& idSenha, TEmpresaNaSenha& empresa,
                  TTextosSenha& senha) {
    bool numero = true;
    const int id = idSenha.isEmpty() ? 0 : idSenha.toInt(&numero);
    if (!idSenha.isEmpty() && (!numero || id <= 0))
        throw Exception(QStringLiteral("ID_SENHA inválido: %1").arg(idSenha));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    TDataSet e = anexo.Consulta(
        QStringLiteral("SELECT FANTASIA, CNPJ, CPF, TELEFONE, ENDERECO, NUMEROPREDIO, BAIRRO, CEP "
                       "FROM EMPRESA WHERE ID_EMPRESA = 1"));
    if (!e.IsEmpty())
        empresa = {e.FieldByName("FANTASIA").AsString(), e.FieldByName("CNPJ").AsString(),
                   e.FieldByName("CPF").AsString(),      e.FieldByName("TELEFONE").AsString(),
                   e.FieldByName("ENDERECO").AsString(), e.FieldByName("NUMEROPREDIO").AsString(),
                   e.FieldByName("BAIRRO").AsString(),   e.FieldByName("CEP").AsString()};
    const QString filtro = idSenha.isEmpty() ? QStringLiteral("ORDER BY ID_ATEND_SENHA DESC")
                                             : QStringLiteral("WHERE ID_ATEND_SENHA = ?");
    TDataSet s = anexo.Consulta(QStringLiteral("SELECT FIRST 1 ") + QLatin1String(kColunasSenhaImpressa) +
                                    QStringLiteral(" FROM ATEND_SENHA ") + filtro,
                                idSenha.isEmpty() ? QVariantList() : QVariantList{id});
    // A ticket asked for by its key must exist; without a key, an office with no ticket yet shows
    // the test ticket.
    if (s.IsEmpty() && !idSenha.isEmpty())
        throw Exception(QStringLiteral("Senha %1 não encontrada em %2").arg(idSenha, local));
    senha = s.IsEmpty() ? TextosSenhaTeste() : TextosSenhaDaLinha(s);
}

int PreviaSenha(const QStringList& args) {
    TfrxReport relatorio;
    relatorio.CarregaDoArquivo(args[1]);
    TEmpresaNaSenha empresa{
        QStringLiteral("KORVA Atendimento"),  QStringLiteral("11444777000161"),  QString(),
        QStringLiteral("4133334444"),         QString::fromUtf8("Rua São João"), QStringLiteral("1500"),
        QString::fromUtf8("Jardim Botânico"), QStringLiteral("80210000")};
    TTextosSenha senha{QStringLiteral("AB"), QStringLiteral("17"), QStringLiteral("PREFERENCIAL"),
                       DateToStr(Agora()), TimeToStr(Agora())};
    if (args.size() > 3)
        DadosDoBanco(args[3], args.value(4), empresa, senha);
    senha.qrCode = TextoQrCodeSenha(Configuracao::EnderecoQrCodeSenha(), args.value(4).toInt());
    PreencheModeloSenha(relatorio, empresa, senha);
    relatorio.PrepareReport(true);
    const QString saida = args[2];
    if (saida.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        relatorio.ExportaPdf(saida);
    else
        relatorio.SalvaPng(saida, 203);
    SaidaPadrao() << "Senha de exemplo gravada em " << saida << "\n";
    return 0;
}

// The database commands run without any window system; the ticket preview draws and the test mail
// fills the sender's message widgets, on an offscreen screen when there is no display.
std::unique_ptr<QCoreApplication> CriaAplicacao(int& argc, char** argv) {
    GarantePastaRuntime();
    const bool desenha = argc > 1 && (std::strcmp(argv[1], "preview-ticket") == 0 ||
                                      std::strcmp(argv[1], "send-test-mail") == 0);
    if (!desenha)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    const auto app = CriaAplicacao(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (PedeAjuda(args)) {
        SaidaPadrao() << TextoUso();
        return 0;
    }
    if (const QString opcao = OpcaoNoLugarDeCaminho(args); !opcao.isEmpty()) {
        ErroPadrao() << "qir-admin: opção desconhecida: " << opcao << "\n";
        return Uso();
    }
    if (args.size() < 2)
        return Uso();
    try {
        if (args[0] == QLatin1String("init") && args.size() == 2)
            return Init(args[1]);
        if (args[0] == QLatin1String("demo") && args.size() == 2)
            return Demo(args[1]);
        if (args[0] == QLatin1String("preview-ticket") && args.size() >= 3 && args.size() <= 5)
            return PreviaSenha(args);
        if (args[0] == QLatin1String("register-version") && (args.size() == 4 || args.size() == 5))
            return RegistraVersao(args);
        if (args[0] == QLatin1String("mail-account") && args.size() == 7)
            return GravaContaEmail(args);
        if (args[0] == QLatin1String("send-test-mail") && args.size() == 4)
            return EnviaEmailTeste(args);
        if (args[0] == QLatin1String("terminal") && (args.size() == 5 || args.size() == 6))
            return RegistraTerminal(args.mid(1), SaidaPadrao(), ErroPadrao());
        if (args[0] == QLatin1String("recall-limit") && args.size() <= 3)
            return LimiteRechamadas(args.mid(1), SaidaPadrao(), ErroPadrao());
        if (args[0] == QLatin1String("calls") && args.size() <= 3)
            return ChamadasDoDia(args.mid(1), SaidaPadrao(), ErroPadrao());
        if (args[0] == QLatin1String("issue-ticket") && args.size() >= 3 && args.size() <= 5)
            return EmiteSenhas(args.mid(1), SaidaPadrao(), ErroPadrao());
        if (args[0] == QLatin1String("user") && (args.size() == 4 || args.size() == 5))
            return GravaUsuarioAdmin(args.mid(1), SaidaPadrao());
        if (args[0] == QLatin1String("user-password") && args.size() == 3)
            return DefineSenhaAdmin(args.mid(1), SaidaPadrao());
        if (args[0] == QLatin1String("demo-day") && args.size() <= 3)
            return DiaDemonstracao(args.mid(1), SaidaPadrao());
        return Uso();
    } catch (const Exception& e) {
        ErroPadrao() << "qir-admin: " << e.Message() << "\n";
        return 1;
    }
}
