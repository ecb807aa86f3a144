#pragma once

#include "platform/Excecoes.h"
#include "platform/gui/Cores.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// Persistence attributes of the entities and the metadata that carries them. C++ has no run-time
// attributes, so each entity declares, once and next to its members, its table and, per property
// in declaration order, the attributes and a typed accessor. The statement generator and the
// entity controller base read nothing else.

// Field type codes, numbered as the platform's dataset field types.
enum TFieldTypeCodigo : quint8 {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
};

using TFontStylesByte = quint8; // set of font styles, one bit per style

class TMetadados;

// The root of every object with published properties: it hands out its class's metadata.
class TObjetoPublicado {
public:
    virtual ~TObjetoPublicado() = default;
    virtual const TMetadados& Metadados() const = 0;

protected:
    TObjetoPublicado() = default;
    TObjetoPublicado(const TObjetoPublicado&) = default;
    TObjetoPublicado& operator=(const TObjetoPublicado&) = default;
};

class TTabela final {
public:
    explicit TTabela(QString pNome) : m_nome(std::move(pNome)) {}
    const QString& Nome() const { return m_nome; }

private:
    QString m_nome;
};

// The arguments of TCampo after its name, with the family's usual values as defaults (shown in
// the grid, searchable, aligned "E"), so that a column states only what sets it apart. Designated
// initializers must follow this order, which is the order of the constructor's arguments.
struct TArgsCampo {
    QString Titulo{};
    bool Chave = false;
    int Tamanho = 0;
    bool PodeSerNulo = false;
    bool MostraNoGride = true;
    bool PermiteConsulta = true;
    QString Mascara{};
    bool CampoCalculado = false;
    int TamanhoColunaGrid = 0;
    bool CampoTimeStamp = false;
    QString CampoPesquisa{};
    bool CampoStatus = false;
    QString AlinhamentoGrid = QStringLiteral("E");
    TFieldTypeCodigo TipoCampo = ftUnknown;
    bool CampoFonetico = false;
    TFontStylesByte GridFontStyle = 0;
    TColor GridFontColor = TColor{0};
    bool GridCheckBox = false;
};

class TCampo final {
public:
    TCampo(QString pNome, QString pTitulo, bool pChave, int pTamanho, bool pPodeSerNulo, bool pMostraNoGride,
           bool pPermiteConsulta, QString pMascara, bool pCampoCalculado, int pTamanhoColunaGrid,
           bool pCampoTimeStamp, QString pCampoPesquisa, bool pCampoStatus, QString pAlinhamentoGrid,
           TFieldTypeCodigo pTipoCampo, bool pCampoFonetico, TFontStylesByte pGridFontStyle,
           TColor pGridFontColor, bool pGridCheckBox);
    TCampo(QString pNome, const TArgsCampo& args);

    const QString& Nome() const { return m_nome; }
    const QString& Titulo() const { return m_titulo; }
    bool Chave() const { return m_chave; }
    int Tamanho() const { return m_tamanho; }
    bool PodeSerNulo() const { return m_podeSerNulo; }
    bool MostraNoGride() const { return m_mostraNoGride; }
    bool PermiteConsulta() const { return m_permiteConsulta; }
    const QString& Mascara() const { return m_mascara; }
    bool CampoCalculado() const { return m_campoCalculado; }
    int TamanhoColunaGrid() const { return m_tamanhoColunaGrid; }
    bool CampoTimeStamp() const { return m_campoTimeStamp; }
    const QString& CampoPesquisa() const { return m_campoPesquisa; }
    bool CampoStatus() const { return m_campoStatus; }
    const QString& AlinhamentoGrid() const { return m_alinhamentoGrid; }
    TFieldTypeCodigo TipoCampo() const { return m_tipoCampo; }
    bool CampoFonetico() const { return m_campoFonetico; }
    TFontStylesByte GridFontStyle() const { return m_gridFontStyle; }
    TColor GridFontColor() const { return m_gridFontColor; }
    bool GridCheckBox() const { return m_gridCheckBox; }

    // Records on the object that column p_Campo came back NULL: sets its boolean property
    // p_Campo + "_IS_NULL". EPropertyError when the object lacks that property.
    void SetCampoRetornouNulo(TObjetoPublicado& p_Objeto, const QString& p_Campo) const;

private:
    QString m_nome;
    QString m_titulo;
    bool m_chave;
    int m_tamanho;
    bool m_podeSerNulo;
    bool m_mostraNoGride;
    bool m_permiteConsulta;
    QString m_mascara;
    bool m_campoCalculado;
    int m_tamanhoColunaGrid;
    bool m_campoTimeStamp;
    QString m_campoPesquisa;
    bool m_campoStatus;
    QString m_alinhamentoGrid;
    TFieldTypeCodigo m_tipoCampo;
    bool m_campoFonetico;
    TFontStylesByte m_gridFontStyle;
    TColor m_gridFontColor;
    bool m_gridCheckBox;
};

class TChavePrimaria final {
public:
    explicit TChavePrimaria(QString pNome) : m_nome(std::move(pNome)) {}
    const QString& Nome() const { return m_nome; }

private:
    QString m_nome;
};

class TGenerator final {
public:
    explicit TGenerator(QString pGenerator) : m_generator(std::move(pGenerator)) {}
    const QString& Generator() const { return m_generator; }

private:
    QString m_generator;
};

// Marks the string list of the columns the next write sets to NULL (LISTA_NULOS).
class TNullable final {};
// Marks the string list of the required columns found empty (LISTA_NAO_NULOS).
class TNotNullable final {};

// What a property holds. Dates and times are floating-point (TDateTime); pictures are objects.
enum class TTipoValor { Inteiro, PontoFlutuante, Texto, Booleano, Objeto, ListaTextos };

// One published property: its name, value kind, attributes and a way to read and write it on an
// object of its class.
class TPropriedade final {
public:
    using Leitor = std::function<QVariant(const TObjetoPublicado&)>;
    using Escritor = std::function<void(TObjetoPublicado&, const QVariant&)>;

    TPropriedade(QString nome, TTipoValor tipo, Leitor leitor, Escritor escritor);

    // Attributes attached at declaration (chainable).
    TPropriedade Com(TCampo campo) &&;
    TPropriedade Com(TChavePrimaria chave) &&;
    TPropriedade Com(TGenerator generator) &&;
    TPropriedade Com(TNullable) &&;
    TPropriedade Com(TNotNullable) &&;

    const QString& Nome() const { return m_nome; }
    TTipoValor Tipo() const { return m_tipo; }
    const TCampo* Campo() const { return m_campo ? &*m_campo : nullptr; }
    const TChavePrimaria* ChavePrimaria() const { return m_chavePrimaria ? &*m_chavePrimaria : nullptr; }
    const TGenerator* Generator() const { return m_generator ? &*m_generator : nullptr; }
    bool Nullable() const { return m_nullable; }
    bool NotNullable() const { return m_notNullable; }

    // The value as a variant: int, double, QString, bool, QImage or QStringList by kind.
    QVariant Valor(const TObjetoPublicado& objeto) const;
    // EInvalidCast when the value cannot become the property's kind.
    void DefineValor(TObjetoPublicado& objeto, const QVariant& valor) const;

private:
    QString m_nome;
    TTipoValor m_tipo;
    Leitor m_leitor;
    Escritor m_escritor;
    std::optional<TCampo> m_campo;
    std::optional<TChavePrimaria> m_chavePrimaria;
    std::optional<TGenerator> m_generator;
    bool m_nullable = false;
    bool m_notNullable = false;
};

// The metadata of one entity class: its table, its properties in declaration order, and the
// plain construction of a new object of the class.
class TMetadados final {
public:
    using Fabrica = std::function<std::unique_ptr<TObjetoPublicado>()>;

    TMetadados(std::optional<TTabela> tabela, Fabrica fabrica, std::vector<TPropriedade> propriedades);

    // The metadata of entity class E; E must be default-constructible.
    template <class E>
    static TMetadados De(std::optional<TTabela> tabela, std::vector<TPropriedade> propriedades) {
        return TMetadados(
            std::move(tabela), [] { return std::make_unique<E>(); }, std::move(propriedades));
    }

    const TTabela* Tabela() const { return m_tabela ? &*m_tabela : nullptr; }
    const std::vector<TPropriedade>& Propriedades() const { return m_propriedades; }
    std::unique_ptr<TObjetoPublicado> NovoObjeto() const { return m_fabrica(); }

    // By name, ignoring letter case as the platform does; null when there is none.
    const TPropriedade* Propriedade(const QString& nome) const;
    // By name; EPropertyError "Property X does not exist" when there is none.
    const TPropriedade& PropriedadeExistente(const QString& nome) const;
    // The first property whose TCampo is named p_NomeCampo (exact comparison); null when none.
    const TPropriedade* PropriedadeDoCampo(const QString& p_NomeCampo) const;

private:
    std::optional<TTabela> m_tabela;
    Fabrica m_fabrica;
    std::vector<TPropriedade> m_propriedades;
};

// Reading and writing properties by name, as the platform's run-time type information does.
QVariant GetPropValue(const TObjetoPublicado& objeto, const QString& nome);
void SetPropValue(TObjetoPublicado& objeto, const QString& nome, const QVariant& valor);

// The columns of an object, in declaration order: its properties carrying a TCampo that is not
// calculated. acao(const TPropriedade&, const TCampo&).
template <class Acao> void ParaCadaColuna(const TObjetoPublicado& objeto, Acao&& acao) {
    for (const TPropriedade& p : objeto.Metadados().Propriedades())
        if (p.Campo() != nullptr && !p.Campo()->CampoCalculado())
            acao(p, *p.Campo());
}

namespace AtributosInterno {

template <class T> constexpr TTipoValor TipoValorDe() {
    if constexpr (std::is_same_v<T, int>)
        return TTipoValor::Inteiro;
    else if constexpr (std::is_same_v<T, double>)
        return TTipoValor::PontoFlutuante;
    else if constexpr (std::is_same_v<T, QString>)
        return TTipoValor::Texto;
    else if constexpr (std::is_same_v<T, bool>)
        return TTipoValor::Booleano;
    else if constexpr (std::is_same_v<T, QImage>)
        return TTipoValor::Objeto;
    else if constexpr (std::is_same_v<T, QStringList>)
        return TTipoValor::ListaTextos;
    else
        static_assert(!sizeof(T),
                      "property type not supported: int, double, QString, bool, QImage, QStringList");
}

[[noreturn]] void ValorInvalido(const QString& propriedade, const QVariant& valor);

// A property backed by the member `membro` of entity class E.
template <class E, class T> TPropriedade PropriedadeDe(T E::*membro, const char* nome) {
    auto leitor = [membro](const TObjetoPublicado& o) {
        return QVariant::fromValue(static_cast<const E&>(o).*membro);
    };
    const QString nomeTexto = QString::fromLatin1(nome);
    auto escritor = [membro, nomeTexto](TObjetoPublicado& o, const QVariant& valor) {
        QVariant convertido = valor;
        if (!convertido.convert(QMetaType::fromType<T>()))
            ValorInvalido(nomeTexto, valor);
        static_cast<E&>(o).*membro = convertido.value<T>();
    };
    return TPropriedade(nomeTexto, TipoValorDe<T>(), std::move(leitor), std::move(escritor));
}

} // namespace AtributosInterno

// Inside an entity's Metadados(): a column property named after its member, whose TCampo takes the
// same name and the given TArgsCampo designators, e.g.
//   QIR_COLUNA(SIGLA_SENHA, .Titulo = "Sigla", .Tamanho = 2, .PodeSerNulo = true, .TipoCampo = ftString)
// and a property without TCampo (lists, flags): QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable())
#define QIR_PROPRIEDADE(membro)                                                                              \
    AtributosInterno::PropriedadeDe(&std::remove_cvref_t<decltype(*this)>::membro, #membro)
#define QIR_COLUNA(membro, ...)                                                                              \
    QIR_PROPRIEDADE(membro).Com(TCampo(QStringLiteral(#membro), TArgsCampo{__VA_ARGS__}))
