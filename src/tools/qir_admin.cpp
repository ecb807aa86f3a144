// qir-admin: the office's database tool.
#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "environment/VersaoECifra.h"
#include "platform/Configuracoes.h"
#include "platform/DataHora.h"
#include "platform/Processo.h"
#include "platform/SaidaPadrao.h"
#include "platform/Texto.h"
#include "platform/VersaoArquivo.h"
#include "platform/report/Relatorio.h"
#include "printing/SenhaImpressa.h"
#include "tools/AdminAtendimento.h"
#include "tools/AdminBanco.h"
#include "tools/AdminConfiguracao.h"
#include "tools/AdminCopias.h"
#include "tools/AdminEmail.h"
#include "tools/AdminInstalacao.h"
#include "tools/AdminMaquinas.h"
#include "tools/AdminSenhaCelular.h"
#include "tools/AdminTerminais.h"
#include "tools/AdminUsuarios.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The version string of this build: Demo stores it as the kiosk's version and prints it.
QString VersaoDoPrograma() {
    return TextoVersao(VersaoCompilada());
}

// The one help text: --help prints it on standard output with exit 0, and each usage error prints
// it after the problem on standard error with exit 2. The argument counts actually enforced are
// those in Comandos(), not this text.
QString TextoUso() {
    return QStringLiteral(
        "Uso: qir-admin COMANDO ARGUMENTOS\n"
        "  init LOCAL                                     cria o banco (ou aplica as migrações que faltam)\n"
        "  demo LOCAL                                     carrega o escritório de demonstração\n"
        "  register-version LOCAL PROGRAMA VERSAO ARQUIVO.zip|--sem-arquivo  registra a versão de um módulo "
        "com o\n"
        "                                                 arquivo que a instala (conferido antes: um ZIP "
        "dentro dos\n"
        "                                                 limites, com o PROGRAMA executável nesta "
        "máquina,\n"
        "                                                 que, tendo carimbo de versão, seja da VERSAO "
        "dada);\n"
        "                                                 --sem-arquivo: só o número, sem instalação\n"
        "  preview-ticket MODELO SAIDA.png|SAIDA.pdf [LOCAL [ID_SENHA]]  mostra como o modelo imprime uma "
        "senha\n"
        "  terminal LOCAL MAC MODO SIGLA[,SIGLA...] [NOME]  cadastra (ou atualiza) um terminal e mostra "
        "sua chave;\n"
        "                                                 NOME: como o painel de chamadas o mostra "
        "e anuncia\n"
        "  recall-limit LOCAL [N]                         mostra (ou define) quantas vezes uma senha pode "
        "ser chamada novamente\n"
        "  calls LOCAL [AAAA-MM-DD]                       lista as chamadas do dia (hoje, sem data)\n"
        "  attendant-login LOCAL [S|N]                    mostra (ou define) se o atendente entra com login "
        "e senha\n"
        "                                                 no terminal (S: início, fim e não comparecimento "
        "gravam\n"
        "                                                 quem atendeu; banco novo: N)\n"
        "  justification LOCAL list                       lista as justificativas ativas (chave e texto)\n"
        "  justification LOCAL add \"Texto\"               cadastra uma justificativa e mostra sua chave\n"
        "  justification LOCAL required [S|N]             mostra (ou define) se finalizar e não "
        "comparecimento\n"
        "                                                 pedem justificativa\n"
        "  issue-ticket LOCAL SIGLA [normal|preferential] [QUANTIDADE]  emite senhas como o quiosque, sem "
        "imprimir\n"
        "  mail-account LOCAL USERID ENDERECO SMTP PORTA S|N  grava a conta de e-mail de um usuário "
        "(senha lida da entrada padrão; S = autenticação)\n"
        "  send-test-mail LOCAL USERID PARA               envia um e-mail de teste pela conta do usuário\n"
        "  user LOCAL LOGIN \"Nome completo\" [--supervisor]  cadastra (ou renomeia) um usuário; "
        "--supervisor:\n"
        "                                                 pode entrar no painel do gerente (qir-web)\n"
        "  user-password LOCAL LOGIN                      define a senha do usuário (lida da entrada "
        "padrão;\n"
        "                                                 ao menos 8 caracteres)\n"
        "  ticket-link LOCAL CHAVE                        mostra o caminho da página da senha no qir-web "
        "(/s/TOKEN)\n"
        "  simulate [DIAS] [SEMENTE]                      simula dias de atendimento e mede o erro da "
        "espera estimada\n"
        "  estimate-error LOCAL                           mede a espera estimada nos dias fechados "
        "ainda não\n"
        "                                                 medidos e publica a faixa de erro do "
        "escritório\n"
        "  demo-day LOCAL [AAAA-MM-DD]                    preenche um dia passado (ontem, sem data) com um "
        "dia\n"
        "                                                 de atendimento de demonstração\n"
        "  machine LOCAL add NOME quiosque|terminal|painel|web  cria o usuário do banco de uma máquina, com\n"
        "                                                 senha aleatória e o papel do seu programa, e "
        "imprime\n"
        "                                                 as linhas DB_USER=, DB_PASSWORD=, DB_ROLE= (pede "
        "a\n"
        "                                                 senha do SYSDBA: SYSDBA_PASSWORD ou o arquivo do "
        "servidor)\n"
        "  machine LOCAL list                             lista as máquinas com a última conexão de cada "
        "uma\n"
        "  machine LOCAL revoke NOME                      remove o usuário da máquina: ela não conecta mais\n"
        "Cópias de segurança (como o SYSDBA: SYSDBA_PASSWORD ou o arquivo do servidor; o banco nesta "
        "máquina):\n"
        "  backup LOCAL DESTINO                           copia o banco em uso, num instante só, para o "
        "arquivo\n"
        "                                                 DESTINO (numa pasta: QIR-AAAAMMDD-HHMMSS.fbk, e "
        "remove\n"
        "                                                 as cópias com mais de BACKUP_KEEP_DAYS dias, "
        "padrão 14)\n"
        "  restore ARQUIVO LOCAL_NOVO                     restaura a cópia num banco novo (nunca sobre um "
        "existente)\n"
        "  verify-backup ARQUIVO [LOCAL]                  restaura a cópia num banco de rascunho e confere "
        "as\n"
        "                                                 linhas de cada tabela (e com LOCAL, quando dado)\n"
        "Instalação pelo pacote (como root):\n"
        "  setup-server [--network]                       gera a senha do usuário do banco, aplica-a no "
        "servidor Firebird\n"
        "                                                 e imprime a linha DB_PASSWORD=... do dono do "
        "banco (qir-admin);\n"
        "                                                 --network abre o servidor à rede (senão, só "
        "localhost)\n"
        "  setup-kiosk CONTA LOCAL                        prepara a conta do quiosque: pasta ~/korva-qir, "
        "KORVA_CLIENTE.INI,\n"
        "                                                 a credencial da máquina (linhas de machine add "
        "lidas da\n"
        "                                                 entrada padrão; num banco desta máquina, também a "
        "linha\n"
        "                                                 DB_PASSWORD=... de setup-server) e a unidade\n"
        "  setup-display CONTA LOCAL                      o mesmo para o painel de chamadas\n"
        "  setup-attendant CONTA LOCAL                    o mesmo para o atendente (qir-terminal) ou o "
        "qir-web, sem unidade\n"
        "  prepare-folder PASTA [ORIGEM]                  cria (ou atualiza) uma pasta de programas a "
        "partir da cópia instalada\n"
        "Configuração do escritório (valor recusado: saída 2, nada gravado):\n"
        "  company LOCAL CAMPO=VALOR...                   grava a empresa; campos com os nomes das colunas\n"
        "                                                 de EMPRESA em minúsculas (razaosocial, fantasia,\n"
        "                                                 endereco, numeropredio, complemento, bairro, cep,\n"
        "                                                 cidade, estado, telefone, cnpj, cpf)\n"
        "  logo LOCAL FICHEIRO [--relatorio]              grava o logotipo (PNG, JPEG ou BMP até 1 MB);\n"
        "                                                 --relatorio: o dos relatórios\n"
        "  group LOCAL add \"Título\" [--ordem N] [--cor COR]  cadastra um grupo de serviços e mostra sua "
        "chave\n"
        "  group LOCAL list                               lista os grupos (chave, título, ordem, cor, "
        "situação)\n"
        "  group LOCAL set CHAVE CAMPO=VALOR...           altera um grupo (titulo, ordem, cor_botao,\n"
        "                                                 situacao A|I)\n"
        "  service LOCAL add SIGLA \"Título\" GRUPO [--ordem N] [--cor-botao C] [--cor-fonte C] "
        "[--tamanho-fonte N]\n"
        "                                                 cadastra um serviço (sigla: 1 ou 2 letras "
        "maiúsculas,\n"
        "                                                 única entre os ativos) e mostra sua chave\n"
        "  service LOCAL list                             lista os serviços\n"
        "  service LOCAL set SIGLA CAMPO=VALOR...         altera um serviço (sigla, titulo, id_grupo_tipo, "
        "ordem,\n"
        "                                                 cor_botao, cor_fonte, tamanho_fonte, situacao;\n"
        "                                                 situacao=I desativa)\n"
        "  admin-user LOCAL LOGIN \"Nome\"                  cadastra um administrador (senha lida da entrada "
        "padrão)\n"
        "  export LOCAL FICHEIRO.json                     exporta a configuração (empresa e imagens, "
        "grupos,\n"
        "                                                 serviços, guichês, regras, justificativas; nunca\n"
        "                                                 senhas emitidas, usuários nem senhas de acesso)\n"
        "  import LOCAL FICHEIRO.json [--dry-run]         importa uma configuração exportada (tudo "
        "conferido\n"
        "                                                 antes; --dry-run: só confere)\n"
        "  --help                                         mostra esta ajuda\n"
        "LOCAL: caminho de um arquivo (banco embutido) ou servidor:caminho (servidor Firebird).\n"
        "MODO: PN preferenciais primeiro, NP normais primeiro, SP só preferenciais, SN só normais, TD todas\n"
        "      pela relação preferencial/normal do escritório; outros modos são recusados.\n"
        "preview-ticket usa dados de demonstração, ou a empresa e uma senha do banco quando LOCAL é dado.\n"
        "Saída: 0 feito; 1 erro (banco que não abre, dados recusados); 2 uso incorreto (comando, número de\n"
        "       argumentos ou valor inválido) ou valor de configuração recusado.\n");
}

// A usage error names the problem in one line, then shows the usage.
int Uso(const QString& problema) {
    // Goes to the error stream, so a script reading standard output sees nothing from a usage
    // error.
    ErroPadrao() << "qir-admin: " << problema << "\n" << TextoUso();
    // Exit code 2 is the "wrong usage" code the help text lists.
    return 2;
}

// Looks at every argument, not only the first. "qir-admin user LOCAL --help" shows the help
// instead of running, and so does any argument that is exactly "-h" or "--help", wherever it
// stands.
bool PedeAjuda(const QStringList& args) {
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// In Comandos() init has LOCAL position 0, so ConfereBanco does not run first. The database may
// not exist yet and Inicializa is what creates it.
int Init(const QString& local) {
    const auto r = TAdminBanco(local).Inicializa();
    // r.criado tells a new database apart from an existing one that was brought up to date.
    SaidaPadrao() << (r.criado ? "Banco criado: " : "Banco existente: ") << local << "\n";
    // An empty list means every migration was already applied.
    if (r.aplicadas.isEmpty())
        SaidaPadrao() << "Nenhuma migração pendente.\n";
    for (const QString& m : r.aplicadas)
        SaidaPadrao() << "Migração aplicada: " << m << "\n";
    return 0;
}

// Loads the demonstration office, with this build's version recorded for the kiosk.
int Demo(const QString& local) {
    TAdminBanco(local).CarregaDemo(VersaoDoPrograma());
    SaidaPadrao() << "Escritório de demonstração carregado em " << local << " (versão do quiosque "
                  << VersaoDoPrograma() << ").\n";
    return 0;
}

// The literal that stands in the archive's place when only the version number is registered.
const QString kSemArquivo = QStringLiteral("--sem-arquivo");

// register-version LOCAL PROGRAM VERSION ARCHIVE.zip | --sem-arquivo: checks what it registers as the
// kiosks will take it, so that a typo or a broken archive never reaches them.
int RegistraVersao(const QStringList& argumentos) {
    // argumentos still holds the command word at 0: [register-version, LOCAL, PROGRAM, VERSION,
    // ARCHIVE]. With only three arguments, value(4) is empty and semArquivo is false.
    const bool semArquivo = argumentos.value(4) == kSemArquivo;
    // Drops --sem-arquivo so that it is never passed on as an archive's name.
    const QStringList args = semArquivo ? argumentos.mid(0, 4) : argumentos;
    // Comandos() marks only position 1 as a path, so the archive's position is checked here. Once
    // --sem-arquivo is removed, any other value starting with '-' is refused with exit 2 through
    // Roda.
    if (args.value(4).startsWith(u'-'))
        throw EUsoIncorreto(
            QStringLiteral("opção desconhecida: %1 (ARQUIVO.zip ou --sem-arquivo)").arg(args[4]));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(args[1]));
    TConfiguracaoEscritorio config(anexo, UsuarioDaLinhaDeComando());
    const TVersaoRegistrada r = config.RegistraVersao(args[2], args[3], args.value(4), semArquivo);
    SaidaPadrao() << "Versão " << args[3] << " de " << args[2].toUpper() << " registrada " << r.descricao
                  << ".\n";
    // A version not newer than the one the kiosks run is still registered and the command still
    // exits 0. Only the notice tells the operator that the kiosks will not install it.
    if (!r.quiosquesAtualizam)
        SaidaPadrao() << "Os quiosques na versão " << r.versaoDosQuiosques
                      << " não a instalam: não é mais nova.\n";
    return 0;
}

// Without ORIGEM the source is PastaPristina(). Copied and updated files are reported separately,
// one line each.
int PreparaPasta(const QStringList& args) {
    const auto r = PreparaPastaPrograma(args[1], args.size() > 2 ? args[2] : PastaPristina());
    for (const QString& a : r.copiados)
        SaidaPadrao() << "Copiado: " << a << "\n";
    for (const QString& a : r.atualizados)
        SaidaPadrao() << "Atualizado: " << a << "\n";
    return 0;
}

// The machine's credential lines (qir-admin machine LOCAL add), or the one line of qir-admin
// setup-server, from standard input up to its end; empty when none is given.
QString LinhasDaEntrada() {
    // The prompt is shown only when standard input is a terminal, and on the error stream. Piped
    // input gets no prompt and leaves standard output unchanged.
    if (isatty(STDIN_FILENO)) {
        ErroPadrao()
            << "Cole as linhas DB_USER=, DB_PASSWORD= e DB_ROLE= impressas por qir-admin machine LOCAL "
               "add e tecle Ctrl+D (nada: senha de demonstração, só para um banco nesta máquina):\n";
        // Flushed so that the prompt appears before the read below blocks.
        ErroPadrao().flush();
    }
    QFile entrada;
    // Failing to open standard input gives the same empty result as giving nothing, which
    // PreparaConta receives as no credential.
    if (!entrada.open(stdin, QIODevice::ReadOnly))
        return QString();
    // A credential is three short lines: more than that is not one.
    return QString::fromUtf8(entrada.read(4096)).trimmed();
}

// args[1] is the account and args[2] is LOCAL. LOCAL has position 0 in Comandos(), so no database
// is opened, because the server may not be reachable yet. Only position 2 is checked for a leading
// '-', so an option given as the account name is not refused here.
int PreparaContaDoTipo(const QStringList& args, TipoConta tipo) {
    TPedidoConta pedido;
    pedido.conta = args[1];
    pedido.local = args[2];
    pedido.tipo = tipo;
    pedido.linhas = LinhasDaEntrada();
    const TContaPreparada r = PreparaConta(pedido);
    SaidaPadrao() << "Pasta de programas: " << r.pasta << "\n";
    // Without a password, the warning appears only when LOCAL is not on this machine. For a
    // database on this machine, the demonstration password goes through silently.
    if (!r.senha) {
        if (!TParametrosConexao::LocalNestaMaquina(pedido.local))
            ErroPadrao()
                << "Aviso: sem DB_PASSWORD, a conta usa a senha de demonstração num servidor da rede.\n";
    } else {
        SaidaPadrao() << "Credencial do banco gravada em " << r.pasta << "/qir.ini (só a conta "
                      << pedido.conta << " a lê).\n";
    }
    // An empty unit means none was set up, and nothing is printed about it.
    if (!r.unidade.isEmpty())
        SaidaPadrao() << "Unidade habilitada: " << r.unidade << " (inicia com a sessão gráfica de "
                      << pedido.conta << ").\n";
    return 0;
}

// Every argument after the command word must be --network (a repeated one is accepted). Any other
// value is a usage error with exit 2, returned before PreparaServidor changes anything.
int PreparaServidorDoEscritorio(const QStringList& args) {
    TPedidoServidor pedido;
    for (const QString& a : args.mid(1)) {
        if (a != QLatin1String("--network"))
            return Uso(QStringLiteral("opção desconhecida: ") + a);
        pedido.rede = true;
    }
    const TServidorPreparado r = PreparaServidor(pedido);
    SaidaPadrao() << "Senha nova do usuário KORVA aplicada no servidor e gravada em "
                  << Configuracao::ArquivoSistema() << ".\n";
    // A restart is suggested only when the server's listening setting actually changed.
    if (r.escutaMudou)
        SaidaPadrao() << "Servidor Firebird "
                      << (pedido.rede ? "aberto à rede do escritório" : "restrito a esta máquina (localhost)")
                      << ": reinicie-o (systemctl restart firebird3.0).\n";
    // Only the owner's programs (qir-admin) use this one; each client machine gets its own user.
    SaidaPadrao()
        << "Linha do dono do banco, para o qir-admin de outra máquina do escritório (as máquinas do "
           "quiosque, do painel, dos atendentes e o qir-web recebem usuário próprio: qir-admin "
           "machine LOCAL add NOME TIPO):\n"
        << "DB_PASSWORD=" << r.senha << "\n";
    return 0;
}

// The company and a ticket from the database (the given one, else the latest).
void DadosDoBanco(const QString& local, const QString& idSenha, TEmpresaNaSenha& empresa,
                  TTextosSenha& senha) {
    // numero starts true so that an empty ID passes the check below, and id 0 then stands for "no
    // ticket given".
    bool numero = true;
    const int id = idSenha.isEmpty() ? 0 : idSenha.toInt(&numero);
    // "0", "-3" and "abc" are all refused as usage errors, which gives exit 2.
    if (!idSenha.isEmpty() && (!numero || id <= 0))
        throw EUsoIncorreto(QStringLiteral("ID_SENHA inválido: %1").arg(idSenha));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    // Only the row with ID_EMPRESA = 1 is read. When it is missing, the caller's demonstration
    // company stays as it was.
    TDataSet e = anexo.Consulta(
        QStringLiteral("SELECT FANTASIA, CNPJ, CPF, TELEFONE, ENDERECO, NUMEROPREDIO, BAIRRO, CEP "
                       "FROM EMPRESA WHERE ID_EMPRESA = 1"));
    if (!e.IsEmpty())
        empresa = {e.FieldByName("FANTASIA").AsString(), e.FieldByName("CNPJ").AsString(),
                   e.FieldByName("CPF").AsString(),      e.FieldByName("TELEFONE").AsString(),
                   e.FieldByName("ENDERECO").AsString(), e.FieldByName("NUMEROPREDIO").AsString(),
                   e.FieldByName("BAIRRO").AsString(),   e.FieldByName("CEP").AsString()};
    // Without an ID the newest ticket by key is taken. With one, the key is bound as a parameter,
    // not pasted into the SQL.
    const QString filtro = idSenha.isEmpty() ? QStringLiteral("ORDER BY ID_ATEND_SENHA DESC")
                                             : QStringLiteral("WHERE ID_ATEND_SENHA = ?");
    // FIRST 1 is Firebird's row limit, so at most one ticket comes back either way.
    TDataSet s = anexo.Consulta(QStringLiteral("SELECT FIRST 1 ") + QLatin1String(kColunasSenhaImpressa) +
                                    QStringLiteral(" FROM ATEND_SENHA ") + filtro,
                                idSenha.isEmpty() ? QVariantList() : QVariantList{id});
    // A ticket asked for by its key must exist; without a key, an office with no ticket yet shows
    // the test ticket.
    if (s.IsEmpty() && !idSenha.isEmpty())
        throw Exception(QStringLiteral("Senha %1 não encontrada em %2").arg(idSenha, local));
    // An office with no ticket and no ID asked for falls back to the test ticket, not an error.
    senha = s.IsEmpty() ? TextosSenhaTeste() : TextosSenhaDaLinha(s);
}

// args is [preview-ticket, MODELO, SAIDA, LOCAL?, ID_SENHA?]. The demonstration company and ticket
// below are replaced by the database's data only when LOCAL is given (size above 3).
int PreviaSenha(const QStringList& args) {
    TfrxReport relatorio;
    relatorio.CarregaDoArquivo(args[1]);
    TEmpresaNaSenha empresa{
        QStringLiteral("KORVA Atendimento"),  QStringLiteral("11444777000161"),  QString(),
        QStringLiteral("4133334444"),         QString::fromUtf8("Rua São João"), QStringLiteral("1500"),
        QString::fromUtf8("Jardim Botânico"), QStringLiteral("80210000")};
    TTextosSenha senha{QStringLiteral("AB"), QStringLiteral("17"), QStringLiteral("PREFERENCIAL"),
                       DateToStr(Agora()),   TimeToStr(Agora()),   TextosSenhaTeste().token};
    if (args.size() > 3)
        DadosDoBanco(args[3], args.value(4), empresa, senha);
    // Computed after DadosDoBanco so that the QR code carries the token of the ticket actually
    // shown.
    senha.qrCode = TextoQrCodeSenha(Configuracao::EnderecoQrCodeSenha(), senha.token);
    PreencheModeloSenha(relatorio, empresa, senha);
    // The report is prepared before either export, which both work from the prepared pages.
    relatorio.PrepareReport(true);
    const QString saida = args[2];
    // The extension is compared without case, so ".PDF" also gives a PDF. Any other name, such as
    // "x.jpg", is written as PNG.
    if (saida.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        relatorio.ExportaPdf(saida);
    else
        relatorio.SalvaPng(saida, 203);
    SaidaPadrao() << "Senha de exemplo gravada em " << saida << "\n";
    return 0;
}

// One command: how many arguments it takes after its name, which of them name a file or a
// database (so that an option in their place is refused), and which one is the database.
struct TComando {
    // Counted without the command word. user takes {3, 4}: "user LOCAL LOGIN Name" is 3 arguments,
    // and adding --supervisor makes 4.
    qsizetype minimo;
    qsizetype maximo;
    // Positions in the full list (command word at 0) whose value must not start with '-'.
    QList<int> caminhos;
    // Executa passes this position to ConfereBanco before running the command. backup opens its
    // office database and restore and verify-backup do not, though all three share one handler.
    int local; // position of LOCAL, 0 when the command opens no database of an office
    // Receives the full list, command word included. Most entries pass a.mid(1) on, but
    // CopiasAdmin gets the whole list because it serves three commands and tells them apart by
    // that word.
    std::function<int(const QStringList&)> executa;
};

// A function-local static hash, built on the first call. preview-ticket's LOCAL at position 3 is
// optional, and Executa skips the database check when that position is absent.
const QHash<QString, TComando>& Comandos() {
    static const QHash<QString, TComando> comandos = {
        {QStringLiteral("init"), {1, 1, {1}, 0, [](const QStringList& a) { return Init(a[1]); }}},
        {QStringLiteral("demo"), {1, 1, {1}, 1, [](const QStringList& a) { return Demo(a[1]); }}},
        {QStringLiteral("register-version"), {3, 4, {1}, 1, RegistraVersao}},
        {QStringLiteral("preview-ticket"), {2, 4, {1, 2, 3}, 3, PreviaSenha}},
        {QStringLiteral("mail-account"), {6, 6, {1}, 1, GravaContaEmail}},
        {QStringLiteral("send-test-mail"), {3, 3, {1}, 1, EnviaEmailTeste}},
        {QStringLiteral("terminal"),
         {4,
          5,
          {1},
          1,
          [](const QStringList& a) { return RegistraTerminal(a.mid(1), SaidaPadrao(), ErroPadrao()); }}},
        {QStringLiteral("recall-limit"),
         {1,
          2,
          {1},
          1,
          [](const QStringList& a) { return LimiteRechamadas(a.mid(1), SaidaPadrao(), ErroPadrao()); }}},
        {QStringLiteral("calls"),
         {1,
          2,
          {1},
          1,
          [](const QStringList& a) { return ChamadasDoDia(a.mid(1), SaidaPadrao(), ErroPadrao()); }}},
        {QStringLiteral("attendant-login"),
         {1, 2, {1}, 1, [](const QStringList& a) { return LoginAtendente(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("justification"),
         {2, 3, {1}, 1, [](const QStringList& a) { return JustificativasAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("issue-ticket"),
         {2,
          4,
          {1},
          1,
          [](const QStringList& a) { return EmiteSenhas(a.mid(1), SaidaPadrao(), ErroPadrao()); }}},
        {QStringLiteral("user"),
         {3, 4, {1}, 1, [](const QStringList& a) { return GravaUsuarioAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("user-password"),
         {2, 2, {1}, 1, [](const QStringList& a) { return DefineSenhaAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("company"),
         {2, 20, {1}, 1, [](const QStringList& a) { return EmpresaAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("logo"),
         {2, 3, {1, 2}, 1, [](const QStringList& a) { return LogoAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("group"),
         {2, 20, {1}, 1, [](const QStringList& a) { return GrupoAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("service"),
         {2, 20, {1}, 1, [](const QStringList& a) { return ServicoAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("admin-user"),
         {3, 3, {1}, 1, [](const QStringList& a) { return AdministradorAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("export"),
         {2, 2, {1, 2}, 1, [](const QStringList& a) { return ExportaAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("import"),
         {2, 3, {1, 2}, 1, [](const QStringList& a) { return ImportaAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("demo-day"),
         {1, 2, {1}, 1, [](const QStringList& a) { return DiaDemonstracao(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("ticket-link"),
         {2, 2, {1}, 1, [](const QStringList& a) { return LinkDaSenha(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("machine"),
         {2, 4, {1}, 1, [](const QStringList& a) { return MaquinasAdmin(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("backup"),
         {2, 2, {1, 2}, 1, [](const QStringList& a) { return CopiasAdmin(a, SaidaPadrao()); }}},
        {QStringLiteral("restore"),
         {2, 2, {1, 2}, 0, [](const QStringList& a) { return CopiasAdmin(a, SaidaPadrao()); }}},
        {QStringLiteral("verify-backup"),
         {1, 2, {1, 2}, 0, [](const QStringList& a) { return CopiasAdmin(a, SaidaPadrao()); }}},
        {QStringLiteral("simulate"),
         {0, 2, {}, 0, [](const QStringList& a) { return SimulaEscritorio(a.mid(1), SaidaPadrao()); }}},
        {QStringLiteral("estimate-error"),
         {1, 1, {1}, 1, [](const QStringList& a) { return MedeErroDaEstimativa(a.mid(1), SaidaPadrao()); }}},
        // The installation's commands open no office database: the server may not be reachable yet.
        {QStringLiteral("prepare-folder"), {1, 2, {1, 2}, 0, PreparaPasta}},
        {QStringLiteral("setup-server"), {0, 1, {}, 0, PreparaServidorDoEscritorio}},
        {QStringLiteral("setup-kiosk"),
         {2, 2, {2}, 0, [](const QStringList& a) { return PreparaContaDoTipo(a, TipoConta::Quiosque); }}},
        {QStringLiteral("setup-display"),
         {2, 2, {2}, 0, [](const QStringList& a) { return PreparaContaDoTipo(a, TipoConta::Painel); }}},
        {QStringLiteral("setup-attendant"),
         {2, 2, {2}, 0, [](const QStringList& a) { return PreparaContaDoTipo(a, TipoConta::Atendente); }}},
    };
    // Keyed by the exact command word: lookups are case-sensitive and "Init" is unknown.
    return comandos;
}

// An option where a path belongs would otherwise become a file of that name.
QString OpcaoNoLugarDeCaminho(const QStringList& args, const TComando& comando) {
    // value(i) gives an empty string for an absent optional argument, which passes. "logo LOCAL
    // --relatorio" is refused because position 2 holds "--relatorio". "logo LOCAL FILE
    // --relatorio" passes, because position 3 is not a path.
    for (const int i : comando.caminhos)
        if (args.value(i).startsWith(u'-'))
            return args[i];
    return QString();
}

// The database commands run without any window system; the ticket preview draws and the test mail
// fills the sender's message widgets, on an offscreen screen when there is no display. Issuing
// tickets goes through the kiosk's data layer, whose messages are widgets too: always offscreen.
std::unique_ptr<QCoreApplication> CriaAplicacao(int& argc, char** argv) {
    GarantePastaRuntime();
    // Reads argv[1] directly, because QCoreApplication::arguments() is only available once the
    // application exists.
    const auto comando = [&](const char* nome) { return argc > 1 && std::strcmp(argv[1], nome) == 0; };
    // Pictures are decoded and encoded through Qt's image plugins, which a GUI application loads.
    const bool semTela = comando("issue-ticket") || comando("logo") || comando("import") || comando("export");
    // Every other command, apart from the preview and the test mail, gets a QCoreApplication with
    // no GUI.
    if (!semTela && !comando("preview-ticket") && !comando("send-test-mail"))
        return std::make_unique<QCoreApplication>(argc, argv);
    // An explicit QT_QPA_PLATFORM set by the user is kept. The preview and the test mail use the
    // real display when DISPLAY is set and offscreen otherwise. The variable must be set before
    // QApplication is constructed, since that is when the platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (semTela || qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

// A database that cannot be opened is said in one line before the command starts, so that no
// command meets it halfway (or in a dialog nobody could answer).
void ConfereBanco(const QString& local) {
    // The attachment exists only to test the open and is closed when it goes out of scope. The
    // command opens its own.
    try {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    } catch (const EFirebird& e) {
        // An embedded database opens in one process at a time: the engine's own words name no one.
        if (e.AbertoPorOutroProcesso() && TParametrosConexao::LocalEmbutido(local))
            throw Exception(
                QStringLiteral("o banco de dados %1 está aberto por outro programa desta máquina, como um "
                               "quiosque em execução (um banco embutido só se abre num programa por "
                               "vez): feche-o e repita, ou use o banco num servidor Firebird")
                    .arg(local));
        // For any other Firebird error, the engine's own message is appended.
        throw Exception(
            QStringLiteral("não foi possível abrir o banco de dados %1: %2").arg(local, e.Message()));
    } catch (const Exception& e) {
        // Both messages are rethrown as Exception, which Roda turns into exit 1.
        throw Exception(
            QStringLiteral("não foi possível abrir o banco de dados %1: %2").arg(local, e.Message()));
    }
}

// The checks run in order: command known, argument count, options in path places, database opens,
// then the command runs. Every usage error returns 2 before any database is touched.
int Executa(const QStringList& args) {
    if (args.isEmpty())
        return Uso(QStringLiteral("falta o comando"));
    const auto comando = Comandos().constFind(args[0]);
    if (comando == Comandos().cend())
        return Uso(QStringLiteral("comando desconhecido: ") + args[0]);
    // The count of arguments after the command word.
    const qsizetype quantos = args.size() - 1;
    if (quantos < comando->minimo)
        return Uso(QStringLiteral("faltam argumentos para %1").arg(args[0]));
    if (quantos > comando->maximo)
        return Uso(QStringLiteral("argumentos demais para %1: %2")
                       .arg(args[0], args.mid(comando->maximo + 1).join(u' ')));
    if (const QString opcao = OpcaoNoLugarDeCaminho(args, *comando); !opcao.isEmpty())
        return Uso(QStringLiteral("opção desconhecida: ") + opcao);
    // The upper bound skips an optional LOCAL that was not given, as in preview-ticket with only
    // two arguments.
    if (comando->local > 0 && comando->local < args.size())
        ConfereBanco(args[comando->local]);
    return comando->executa(args);
}

// Turns the exceptions into exit codes: EUsoIncorreto and EValorRecusado give 2, any other
// Exception gives 1. UmaLinha keeps each message on one line. Exceptions of other types are not
// caught here.
int Roda(const QStringList& args) {
    try {
        return Executa(args);
    } catch (const EUsoIncorreto& e) {
        ErroPadrao() << "qir-admin: " << UmaLinha(e.Message()) << "\n";
        return 2;
    } catch (const EValorRecusado& e) {
        // A refused value names its field first, e.g. "qir-admin: cep: ...".
        ErroPadrao() << "qir-admin: " << e.Campo() << ": " << UmaLinha(e.Message()) << "\n";
        return 2;
    } catch (const Exception& e) {
        ErroPadrao() << "qir-admin: " << UmaLinha(e.Message()) << "\n";
        return 1;
    }
}

// After a backup or restore through the embedded engine, the engine's threads may still be ending
// while the client library unloads its plugins at exit, which crashes the process now and then.
// Everything is written and closed by then: the process ends without that teardown.
[[noreturn]] void TerminaSemDescarregarMotor(int codigo) {
    // _exit runs neither atexit handlers nor stream destructors, so both Qt streams and every C
    // stdio buffer are flushed by hand first.
    SaidaPadrao().flush();
    ErroPadrao().flush();
    std::fflush(nullptr);
    // Skips the static destructors and the QApplication's destruction along with the engine's
    // teardown.
    _exit(codigo);
}

} // namespace

int main(int argc, char** argv) {
    // The application is created first because arguments() needs it. It lives until main returns.
    const auto app = CriaAplicacao(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Help comes before anything else, even before an unknown command word.
    if (PedeAjuda(args)) {
        SaidaPadrao() << TextoUso();
        return 0;
    }
    const int codigo = Roda(args);
    static const QStringList copias = {QStringLiteral("backup"), QStringLiteral("restore"),
                                       QStringLiteral("verify-backup")};
    // The three backup commands always end through _exit, on success or failure, carrying the code
    // from Roda.
    if (!args.isEmpty() && copias.contains(args[0]))
        TerminaSemDescarregarMotor(codigo);
    return codigo;
}
