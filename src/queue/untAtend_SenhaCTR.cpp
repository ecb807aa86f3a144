/*
 * Maps the ticket model onto ATEND_SENHA and issues new tickets. Metadados describes the columns
 * once, and PodeGravar trims the text fields and rebuilds the null lists before each save.
 * GeraSenha starts from NovoRegistro's defaults, replaces the key and date, adds a fresh token and
 * inserts the row inside a script opened by InicializaScript and sent by GravaScriptNoBanco.
 * RetiraDaFilaNaoImpressa changes a ticket only through a stored procedure.
 */
#include "untAtend_SenhaCTR.h"

#include "data/ufrmDMServer.h"
#include "services/untLib_Funcoes.h"

#include <QRandomGenerator>
#include <array>

const TMetadados& TAtend_SenhaCTR::Metadados() const {
    // Built on the first call and shared by every later one, so the column list is assembled only
    // once.
    static const TMetadados metadados = TMetadados::De<TAtend_SenhaCTR>(
        TTabela(QStringLiteral("ATEND_SENHA")),
        {
            QIR_COLUNA(ID_ATEND_SENHA, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger)
                .Com(TChavePrimaria(QStringLiteral("ID_ATEND_SENHA")))
                .Com(TGenerator(QStringLiteral("GEN_ID_ATEND_SENHA"))),
            QIR_COLUNA(ID_ATEND_TIPO, .Titulo = "ID Tipo", .PodeSerNulo = true, .TipoCampo = ftInteger),
            QIR_COLUNA(ID_ATEND_TERM, .Titulo = "ID Terminal", .PodeSerNulo = true, .TipoCampo = ftInteger),
            QIR_COLUNA(ID_ATEND_JUST, .Titulo = "ID Justificativa", .PodeSerNulo = true,
                       .TipoCampo = ftInteger),
            QIR_COLUNA(SIGLA_SENHA, .Titulo = "Sigla", .Tamanho = 2, .PodeSerNulo = true,
                       .TipoCampo = ftString),
            QIR_COLUNA(NUMERO_SENHA, .Titulo = "Senha", .PodeSerNulo = true, .TipoCampo = ftInteger),
            QIR_COLUNA(DATA_SENHA, .Titulo = "Data", .PodeSerNulo = true, .CampoTimeStamp = true,
                       .TipoCampo = ftDate),
            QIR_COLUNA(HORA_SENHA, .Titulo = "Hora", .PodeSerNulo = true, .CampoTimeStamp = true,
                       .TipoCampo = ftTime),
            QIR_COLUNA(HORA_ATEND, .Titulo = "Hora Atendimento", .PodeSerNulo = true, .CampoTimeStamp = true,
                       .TipoCampo = ftTime),
            QIR_COLUNA(STATUS, .Titulo = "Status", .Tamanho = 1, .PodeSerNulo = true, .CampoStatus = true,
                       .TipoCampo = ftString),
            QIR_COLUNA(PREFERENCIAL, .Titulo = "Preferencial", .PodeSerNulo = true, .TipoCampo = ftInteger),
            QIR_COLUNA(ID_COLABORADOR, .Titulo = "ID Colaborador", .PodeSerNulo = true,
                       .TipoCampo = ftInteger),
            QIR_COLUNA(PRESENCIAL, .Titulo = "Presencial", .Tamanho = 1, .PodeSerNulo = true,
                       .TipoCampo = ftString),
            QIR_COLUNA(TOKEN_SENHA, .Titulo = "Token", .Tamanho = 32, .PodeSerNulo = true,
                       .TipoCampo = ftString),
            QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
            QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
            QIR_PROPRIEDADE(HORA_SENHA_IS_NULL),
            QIR_PROPRIEDADE(HORA_ATEND_IS_NULL),
        });
    return metadados;
}

bool TAtend_SenhaCTR::PodeGravar(const QString& p_Operacao) {
    // For operation "E" nothing is trimmed and the null lists are left as they were.
    if (p_Operacao == QLatin1String("E"))
        return true;
    SIGLA_SENHA = Trim(SIGLA_SENHA);
    STATUS = Trim(STATUS);
    PRESENCIAL = Trim(PRESENCIAL);

    // Both lists are cleared first, so names from an earlier save of the same object never carry
    // over.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    // Each pair is a column and whether it counts as empty: zero numbers and dates, empty texts,
    // and any PREFERENCIAL other than 0 or 1 (a 2 is listed, a 0 is not).
    const std::pair<const char*, bool> vazios[] = {
        {"ID_ATEND_TIPO", ID_ATEND_TIPO == 0},
        {"ID_ATEND_TERM", ID_ATEND_TERM == 0},
        {"ID_ATEND_JUST", ID_ATEND_JUST == 0},
        {"SIGLA_SENHA", SIGLA_SENHA.isEmpty()},
        {"NUMERO_SENHA", NUMERO_SENHA == 0},
        {"DATA_SENHA", DATA_SENHA == 0},
        {"HORA_SENHA", HORA_SENHA == 0},
        {"HORA_ATEND", HORA_ATEND == 0},
        {"STATUS", STATUS.isEmpty()},
        {"PREFERENCIAL", PREFERENCIAL != 0 && PREFERENCIAL != 1},
        {"ID_COLABORADOR", ID_COLABORADOR == 0},
        {"TOKEN_SENHA", TOKEN_SENHA.isEmpty()},
    };
    for (const auto& [coluna, vazio] : vazios)
        if (vazio)
            LISTA_NULOS << QString::fromLatin1(coluna);
    // A key of 0 is named in LISTA_NAO_NULOS instead; the same goes for an empty PRESENCIAL.
    if (ID_ATEND_SENHA == 0)
        LISTA_NAO_NULOS << QStringLiteral("ID_ATEND_SENHA");
    if (PRESENCIAL.isEmpty())
        LISTA_NAO_NULOS << QStringLiteral("PRESENCIAL");
    return true;
}

void TAtend_SenhaCTR::DefineGeneratorFinal() {
    // The key that DefineChaveFinal receives is ID_ATEND_SENHA, the column tied to
    // GEN_ID_ATEND_SENHA in the metadata.
    DefineChaveFinal(ID_ATEND_SENHA);
}

bool TAtend_SenhaCTR::ValidaRegrasNivelSeguranca(const QString& /*p_Operacao*/) {
    return true;
}

void TAtend_SenhaCTR::SetOldValue() {}

TSelectConsulta TAtend_SenhaCTR::CarregaSelectConsulta() const {
    // The column list leaves out ID_COLABORADOR, PRESENCIAL and TOKEN_SENHA. The base filter
    // matches no row, since the primary key is never NULL. Rows sort by letters, then number, and
    // the active and inactive filters pick status A and F.
    return {.Select = QStringLiteral("SELECT ID_ATEND_SENHA, ID_ATEND_TIPO, ID_ATEND_TERM, ID_ATEND_JUST, "
                                     "SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, HORA_SENHA, HORA_ATEND, STATUS, "
                                     "PREFERENCIAL"),
            .From = QStringLiteral("FROM ATEND_SENHA"),
            .WhereFiltro = QStringLiteral("WHERE ID_ATEND_SENHA IS NULL"),
            .Order = QStringLiteral("ORDER BY SIGLA_SENHA, NUMERO_SENHA"),
            .FiltroAtivo = QStringLiteral("WHERE STATUS = 'A'"),
            .FiltroInativo = QStringLiteral("WHERE STATUS = 'F'")};
}

std::unique_ptr<TAtend_SenhaCTR> TAtend_SenhaCTR::NovoRegistro() {
    auto senha = std::make_unique<TAtend_SenhaCTR>();
    // The generator's current value plus one; GeraSenha overwrites it with -1 before inserting.
    senha->ID_ATEND_SENHA = RetornaGenerator(*senha, 0) + 1;
    senha->DATA_SENHA = Hoje();
    senha->STATUS = QStringLiteral("A");
    senha->PRESENCIAL = QStringLiteral("S");
    return senha;
}

std::unique_ptr<TAtend_SenhaCTR> TAtend_SenhaCTR::CarregaObjeto(const QString& p_Codigo,
                                                                const QString& p_Status,
                                                                const QString& p_ListaDeCampos) {
    return CarregaPorCodigo<TAtend_SenhaCTR>(p_Codigo, p_Status, p_ListaDeCampos);
}

QString TAtend_SenhaCTR::NovoToken() {
    std::array<quint32, 4> bits{};
    // Four 32-bit words give 16 bytes, and toHex turns each byte into two lower-case digits: 32
    // characters.
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bits.data()), static_cast<qsizetype>(sizeof bits)).toHex());
}

int TAtend_SenhaCTR::GeraSenha(const QString& p_Sigla, const QString& /*p_Descricao*/, int p_Preferencial,
                               int p_Codatend, const QString& p_Presencial, int p_IDColaborador,
                               int p_IDAtend_Term) {
    // Trimmed here and again in PodeGravar; the description is accepted but never used.
    const QString sigla = Trim(p_Sigla);
    std::unique_ptr<TAtend_SenhaCTR> senha = NovoRegistro();
    senha->ID_ATEND_SENHA = -1; // the insert takes a fresh key from the generator
    // The date too is the server's (its insert trigger fills it in): the terminals list tickets by
    // the server's day, and this machine's clock or time zone may differ from the server's.
    senha->DATA_SENHA = 0;
    senha->ID_ATEND_TIPO = p_Codatend;
    senha->SIGLA_SENHA = sigla;
    senha->PREFERENCIAL = p_Preferencial;
    senha->PRESENCIAL = p_Presencial;
    senha->ID_COLABORADOR = p_IDColaborador;
    senha->TOKEN_SENHA = NovoToken();
    // A terminal of 0 or below leaves the field at 0, which PodeGravar then names in LISTA_NULOS.
    if (p_IDAtend_Term > 0)
        senha->ID_ATEND_TERM = p_IDAtend_Term;
    // The script must be started before Inserir adds to it; GravaScriptNoBanco then runs it in the
    // database.
    InicializaScript();
    // The key is returned only when both the insert and the script succeed; if either fails the
    // result is 0.
    if (Inserir(*senha, false) && GravaScriptNoBanco())
        return senha->ID_ATEND_SENHA;
    return 0;
}

void TAtend_SenhaCTR::RetiraDaFilaNaoImpressa(int p_IDAtend_Senha) {
    // Through the procedure: the kiosk's role may not change tickets itself.
    DMServer->DMS_ExecutaScriptNoBanco(
        QStringLiteral("EXECUTE PROCEDURE SP_SENHA_NAO_IMPRESSA(") + QString::number(p_IDAtend_Senha) + u')', false);
}
