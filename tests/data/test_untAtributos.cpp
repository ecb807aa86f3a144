/*
 * Exercises the metadata layer that maps a class's members to table columns. It checks how TCampo
 * stores its constructor arguments and the rules that constructor applies, and the order and
 * attributes of the properties in the ticket mapping. It also covers reading and writing members
 * by property name, with conversion, and how SetCampoRetornouNulo raises a column's _IS_NULL flag.
 * TTodosOsTipos is a local mapping whose metadata is built once, on the first Metadados() call,
 * and shared by every instance. Each test builds its own objects, so they run independently.
 */
#include "data/untAtributos.h"
#include "queue/untAtend_SenhaCTR.h"

#include <gtest/gtest.h>

namespace {

// One property of every value kind, a time column with its _IS_NULL flag and one without.
class TTodosOsTipos final : public TObjetoPublicado {
public:
    int CODIGO = 0;
    double VALOR = 0;
    QString NOME;
    bool ATIVO = false;
    QImage FOTO;
    QStringList LISTA_NULOS;
    TDateTime HORA = 0;
    TDateTime HORA_FIM = 0;
    // HORA has this flag and HORA_FIM does not, so the last test can show both outcomes of
    // SetCampoRetornouNulo.
    bool HORA_IS_NULL = false;

    const TMetadados& Metadados() const override {
        // The function-local static is built on the first call and returned by reference, so every
        // TTodosOsTipos shares one TMetadados. LISTA_NULOS gets TNullable but no TCampo, so it is
        // a property without a column.
        static const TMetadados metadados = TMetadados::De<TTodosOsTipos>(
            TTabela(QStringLiteral("TODOS")),
            {
                QIR_COLUNA(CODIGO, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger),
                QIR_COLUNA(VALOR, .Titulo = "Valor", .TipoCampo = ftCurrency),
                QIR_COLUNA(NOME, .Titulo = "Nome", .Tamanho = 10, .TipoCampo = ftString),
                QIR_PROPRIEDADE(ATIVO),
                QIR_COLUNA(FOTO, .Titulo = "Foto", .TipoCampo = ftTypedBinary),
                QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
                QIR_COLUNA(HORA, .Titulo = "Hora", .CampoTimeStamp = true, .TipoCampo = ftTime),
                QIR_COLUNA(HORA_FIM, .Titulo = "Fim", .CampoTimeStamp = true, .TipoCampo = ftTime),
                QIR_PROPRIEDADE(HORA_IS_NULL),
            });
        return metadados;
    }
};

TEST(TCampo, ArgumentosNaOrdemDoConstrutor) {
    // The arguments are positional, and each expectation below pairs one position with its getter.
    // Swapping two parameters of the same type in the constructor would still compile, and only
    // these checks would catch it.
    const TCampo c(QStringLiteral("NOME"), QStringLiteral("Título"), true, 40, true, true, true,
                   QStringLiteral("!aa"), true, 70, true, QStringLiteral("NOME_PESQ"), true,
                   QStringLiteral("D"), ftMemo, true, 3, TColor{0x00FF00}, true);
    EXPECT_EQ(c.Nome(), "NOME");
    EXPECT_EQ(c.Titulo(), QString::fromUtf8("Título"));
    EXPECT_TRUE(c.Chave());
    EXPECT_EQ(c.Tamanho(), 40);
    EXPECT_TRUE(c.PodeSerNulo());
    EXPECT_TRUE(c.MostraNoGride());
    EXPECT_TRUE(c.PermiteConsulta());
    EXPECT_EQ(c.Mascara(), "!aa");
    EXPECT_TRUE(c.CampoCalculado());
    EXPECT_EQ(c.TamanhoColunaGrid(), 70);
    EXPECT_TRUE(c.CampoTimeStamp());
    EXPECT_EQ(c.CampoPesquisa(), "NOME_PESQ");
    EXPECT_TRUE(c.CampoStatus());
    EXPECT_EQ(c.AlinhamentoGrid(), "D");
    EXPECT_EQ(c.TipoCampo(), ftMemo);
    EXPECT_TRUE(c.CampoFonetico());
    EXPECT_EQ(c.GridFontStyle(), 3);
    EXPECT_EQ(c.GridFontColor(), TColor{0x00FF00});
    EXPECT_TRUE(c.GridCheckBox());
}

TEST(TCampo, RegrasDoConstrutor) {
    // Each row gives the three inputs and the two values the constructor should settle on. The
    // first row shows MostraNoGride false overriding a requested PermiteConsulta true. The last
    // row shows an empty CampoPesquisa falling back to the column name "ID".
    const struct {
        bool mostraNoGride;
        bool permiteConsulta;
        const char* campoPesquisa;
        bool consultaEsperada;
        const char* pesquisaEsperada;
    } casos[] = {
        {false, true, "", false, "ID"}, // hidden from the grid: never a search column
        {false, false, "X", false, "X"},
        {true, true, "OUTRO", true, "OUTRO"},
        {true, false, "", false, "ID"}, // empty search column: the column itself
    };
    for (const auto& c : casos) {
        // Designated initialisers leave every other TArgsCampo member at its default, which is why
        // the alignment comes out as "E" in every case.
        const TCampo campo(QStringLiteral("ID"),
                           TArgsCampo{.MostraNoGride = c.mostraNoGride,
                                      .PermiteConsulta = c.permiteConsulta,
                                      .CampoPesquisa = QString::fromLatin1(c.campoPesquisa)});
        // The streamed inputs identify the failing row in the test output.
        EXPECT_EQ(campo.PermiteConsulta(), c.consultaEsperada) << c.mostraNoGride << c.permiteConsulta;
        EXPECT_EQ(campo.CampoPesquisa(), c.pesquisaEsperada) << c.campoPesquisa;
        EXPECT_EQ(campo.AlinhamentoGrid(), "E");
    }
}

TEST(Metadados, PropriedadesNaOrdemDeDeclaracaoComSeusAtributos) {
    const TAtend_SenhaCTR senha;
    QStringList nomes;
    for (const TPropriedade& p : senha.Metadados().Propriedades())
        nomes << p.Nome();
    EXPECT_EQ(nomes.join(','),
              "ID_ATEND_SENHA,ID_ATEND_TIPO,ID_ATEND_TERM,ID_ATEND_JUST,SIGLA_SENHA,NUMERO_SENHA,"
              "DATA_SENHA,HORA_SENHA,HORA_ATEND,STATUS,PREFERENCIAL,ID_COLABORADOR,PRESENCIAL,TOKEN_SENHA,"
              "LISTA_NULOS,LISTA_NAO_NULOS,HORA_SENHA_IS_NULL,HORA_ATEND_IS_NULL");
    const TMetadados& m = senha.Metadados();
    ASSERT_NE(m.Tabela(), nullptr);
    EXPECT_EQ(m.Tabela()->Nome(), "ATEND_SENHA");
    // front() is the key because ID_ATEND_SENHA is declared first, as the order check above
    // proves.
    const TPropriedade& chave = m.Propriedades().front();
    ASSERT_NE(chave.ChavePrimaria(), nullptr);
    EXPECT_EQ(chave.ChavePrimaria()->Nome(), "ID_ATEND_SENHA");
    ASSERT_NE(chave.Generator(), nullptr);
    EXPECT_EQ(chave.Generator()->Generator(), "GEN_ID_ATEND_SENHA");
    EXPECT_TRUE(chave.Campo()->Chave());
    // Every column's TCampo carries the property's own name; the lists carry none.
    for (const TPropriedade& p : m.Propriedades()) {
        if (p.Campo()) {
            EXPECT_EQ(p.Campo()->Nome(), p.Nome());
        }
    }
    // Propriedade returns a pointer. A list property is found, but Campo() is null because it maps
    // no column.
    EXPECT_EQ(m.Propriedade("LISTA_NULOS")->Campo(), nullptr);
    EXPECT_TRUE(m.Propriedade("LISTA_NULOS")->Nullable());
    EXPECT_TRUE(m.Propriedade("lista_nao_nulos")->NotNullable()); // names as the platform finds them
    EXPECT_EQ(m.Propriedade("SIGLA_SENHA")->Campo()->Tamanho(), 2);
    EXPECT_EQ(m.Propriedade("HORA_SENHA")->Campo()->TipoCampo(), ftTime);
}

TEST(Metadados, LeituraEEscritaPorNome) {
    TTodosOsTipos o;
    QImage foto(4, 3, QImage::Format_RGB32);
    foto.fill(Qt::red);
    // Property lookup by name ignores case, as the lowercase "nome" below shows.
    SetPropValue(o, "CODIGO", 42);
    SetPropValue(o, "VALOR", 12.5);
    SetPropValue(o, "nome", QStringLiteral("O'Brien"));
    SetPropValue(o, "ATIVO", true);
    SetPropValue(o, "FOTO", foto);
    SetPropValue(o, "LISTA_NULOS", QStringList{"VALOR"});
    // This second write replaces the 42 set above, so the expectations see 43.
    SetPropValue(o, "CODIGO", QStringLiteral("43")); // converted as the platform converts
    EXPECT_EQ(o.CODIGO, 43);
    EXPECT_EQ(o.VALOR, 12.5);
    EXPECT_EQ(o.NOME, "O'Brien");
    EXPECT_TRUE(o.ATIVO);
    EXPECT_EQ(o.FOTO, foto);
    EXPECT_EQ(o.LISTA_NULOS, QStringList{"VALOR"});
    EXPECT_EQ(GetPropValue(o, "CODIGO").toInt(), 43);
    EXPECT_EQ(GetPropValue(o, "FOTO").value<QImage>().size(), QSize(4, 3));
    EXPECT_EQ(o.Metadados().Propriedade("VALOR")->Tipo(), TTipoValor::PontoFlutuante);
    EXPECT_EQ(o.Metadados().Propriedade("FOTO")->Tipo(), TTipoValor::Objeto);

    // An unknown name throws EPropertyError, and a value that cannot be converted to the member's
    // type throws EInvalidCast. The final check shows that both failed casts left CODIGO at 43.
    EXPECT_THROW(SetPropValue(o, "NAO_EXISTE", 1), EPropertyError);
    EXPECT_THROW(GetPropValue(o, "NAO_EXISTE"), EPropertyError);
    EXPECT_THROW(SetPropValue(o, "CODIGO", QStringLiteral("quarenta")), EInvalidCast);
    EXPECT_THROW(SetPropValue(o, "CODIGO", foto), EInvalidCast);
    EXPECT_EQ(o.CODIGO, 43);
}

TEST(SetCampoRetornouNulo, MarcaSoOIndicadorDaColuna) {
    TTodosOsTipos o;
    // HORA is a column, so Campo() is non-null and the dereference holds. The TCampo is only the
    // receiver: the column name argument and the object passed decide which flag is set.
    const TCampo& campo = *o.Metadados().Propriedade("HORA")->Campo();

    campo.SetCampoRetornouNulo(o, "COLUNA_QUE_NAO_HA"); // no such column: nothing happens
    campo.SetCampoRetornouNulo(o, "hora");              // column names are compared exactly
    EXPECT_FALSE(o.HORA_IS_NULL);

    // Only HORA_IS_NULL changes. HORA keeps its 0, and the unrelated bool ATIVO stays false.
    campo.SetCampoRetornouNulo(o, "HORA");
    EXPECT_TRUE(o.HORA_IS_NULL);
    EXPECT_EQ(o.HORA, 0);
    EXPECT_FALSE(o.ATIVO);

    try {
        // HORA_FIM is a real column, so the method builds the name HORA_FIM_IS_NULL and looks it
        // up. The failed lookup surfaces as EPropertyError, and its message names the flag.
        campo.SetCampoRetornouNulo(o, "HORA_FIM");
        FAIL() << "no error for a missing flag property";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), "Property HORA_FIM_IS_NULL does not exist");
    }

    TAtend_SenhaCTR senha;
    // A TCampo taken from TTodosOsTipos works on another class, because the flag is looked up on
    // the object passed. Only the flag of the named column is raised.
    campo.SetCampoRetornouNulo(senha, "HORA_ATEND");
    EXPECT_TRUE(senha.HORA_ATEND_IS_NULL);
    EXPECT_FALSE(senha.HORA_SENHA_IS_NULL);
}

} // namespace
