#pragma once

#include "platform/report/ObjetosRelatorio.h"

#include <QStringList>
#include <QXmlStreamAttributes>
#include <optional>

// The attributes of one element of a .fr3 template, read as the designer writes them: numbers
// with "." or "," decimals, the platform's colours, sets and enumerations by name. A value that
// cannot be read is a template error naming the attribute, the file and the line.
class AtributosFr3 final {
public:
    AtributosFr3(QString arquivo, qint64 linha, QXmlStreamAttributes atributos)
        : m_arquivo(std::move(arquivo)), m_linha(linha), m_atributos(std::move(atributos)) {}

    // Raises ERelatorioInvalido naming the file and the line.
    [[noreturn]] void Falha(const QString& motivo) const;
    // A warning naming the file and the line.
    void Avisa(const QString& motivo) const;

    bool Tem(const QString& atributo) const { return m_atributos.hasAttribute(atributo); }
    QString Texto(const QString& atributo, const QString& padrao = QString()) const;
    // A finite number within [minimo, maximo].
    double Numero(const QString& atributo, double padrao, double minimo = -kMaiorNumero,
                  double maximo = kMaiorNumero) const;
    // A whole number within [minimo, maximo]; decimals are dropped.
    int Inteiro(const QString& atributo, int padrao, int minimo, int maximo) const;
    bool Logico(const QString& atributo, bool padrao) const;
    // The position of the value among the names (letter case ignored).
    int Opcao(const QString& atributo, const QStringList& nomes, int padrao) const;
    // nullopt: no colour (clNone, clDefault).
    std::optional<QColor> Cor(const QString& atributo, std::optional<QColor> padrao) const;

    QRectF Caixa() const;
    AlinhamentoH HAlign() const;
    AlinhamentoV VAlign() const;
    FonteRelatorio Fonte() const;
    Moldura Frame() const;
    Preenchimento Fill() const;

    // Positions and sizes beyond this many pixels are not a template's.
    static constexpr double kMaiorNumero = 1e6;

private:
    LinhaMoldura Linha(const QString& prefixo, const LinhaMoldura& padrao) const;

    QString m_arquivo;
    qint64 m_linha;
    QXmlStreamAttributes m_atributos;
};
