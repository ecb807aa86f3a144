/*
 * Reads the attributes of one element of an FR3 report template as typed values. The values
 * covered are texts, range-checked numbers, booleans, names from fixed lists, colours, fonts,
 * frame lines and fills. Every reader returns its default when the attribute is absent. Malformed
 * or out-of-range text goes through Falha, which throws ERelatorioInvalido naming the file and
 * line. The composite readers build on the simple ones: Fonte, Linha, Frame and Fill call Numero,
 * Opcao, Cor and Conjunto.
 */
#include "AtributosFr3.h"

#include "Relatorio.h"

#include <QHash>
#include <cmath>

namespace {

// Colours of the windowing platform: BGR integers, negative system colours, or names.
QColor CorDeSistema(quint32 valor) {
    // Only the low byte is looked at. Indices not listed, such as the text colours 8 and 18, give
    // black.
    switch (valor & 0xFF) {
    case 5:  // clWindow
    case 14: // clHighlightText
    case 20: // clBtnHighlight
        return QColor(Qt::white);
    case 15: // clBtnFace
        return QColor(0xF0, 0xF0, 0xF0);
    case 13: // clHighlight
        return QColor(0x00, 0x78, 0xD7);
    case 16: // clBtnShadow
        return QColor(0xA0, 0xA0, 0xA0);
    case 17: // clGrayText
        return QColor(0x6D, 0x6D, 0x6D);
    default: // the text colours
        return QColor(Qt::black);
    }
}

// clNone and clDefault give nullopt, meaning no colour, and the callers' value_or decides what
// that becomes. Bit 31 selects a system colour: -16777211 becomes 0xFF000005, whose low byte 5
// gives white. Other values are read low byte first, so 0x0000FF is red.
std::optional<QColor> CorDoValor(qint64 valor) {
    const auto bits = quint32(valor);
    if (bits == 0x1FFFFFFF || bits == 0x20000000) // clNone, clDefault
        return std::nullopt;
    if (bits & 0x80000000)
        return CorDeSistema(bits);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

const QHash<QString, qint64>& CoresPorNome() {
    // Keys are lower case because Cor looks names up with the text lowered.
    static const QHash<QString, qint64> cores = {
        {QStringLiteral("clblack"), 0x000000},      {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000},      {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000},       {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000},       {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0},     {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00},       {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000},       {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00},       {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clnone"), 0x1FFFFFFF},     {QStringLiteral("cldefault"), 0x20000000},
        {QStringLiteral("clwindow"), -16777211},    {QStringLiteral("clwindowtext"), -16777208},
        {QStringLiteral("clbtnface"), -16777201},   {QStringLiteral("clbtntext"), -16777198},
        {QStringLiteral("clhighlight"), -16777203}, {QStringLiteral("clhighlighttext"), -16777202},
        {QStringLiteral("clgraytext"), -16777199},  {QStringLiteral("clbtnshadow"), -16777200},
    };
    return cores;
}

// A set of flags: a number, or names such as "[fsBold, fsItalic]".
int Conjunto(const QString& texto, const QStringList& nomes, bool* ok) {
    // A plain number is taken as the bits themselves.
    int bits = texto.trimmed().toInt(ok);
    if (*ok)
        return bits;
    // Each name sets the bit of its position in nomes, so "[fsBold, fsUnderline]" gives 1 | 4 = 5.
    // Names must match exactly, letter case included. An unknown name clears ok but leaves the
    // other bits set, and "[]" gives 0 with ok true.
    bits = 0;
    QString lista = texto.trimmed();
    if (lista.startsWith(u'[') && lista.endsWith(u']'))
        lista = lista.mid(1, lista.size() - 2);
    *ok = true;
    for (const QString& parte : lista.split(u',', Qt::SkipEmptyParts)) {
        const int indice = nomes.indexOf(parte.trimmed());
        if (indice < 0)
            *ok = false;
        else
            bits |= 1 << indice;
    }
    return bits;
}

} // namespace

void AtributosFr3::Falha(const QString& motivo) const {
    throw ERelatorioInvalido(QStringLiteral("Modelo de relatório inválido \"%1\", linha %2: %3")
                                 .arg(m_arquivo)
                                 .arg(m_linha)
                                 .arg(motivo));
}

void AtributosFr3::Avisa(const QString& motivo) const {
    AvisaRelatorio(QStringLiteral("%1, linha %2: %3").arg(m_arquivo).arg(m_linha).arg(motivo));
}

QString AtributosFr3::Texto(const QString& atributo, const QString& padrao) const {
    // Texto falls back to its default only when the attribute is absent; a present but empty value
    // is returned as it is.
    return Tem(atributo) ? m_atributos.value(atributo).toString() : padrao;
}

double AtributosFr3::Numero(const QString& atributo, double padrao, double minimo, double maximo) const {
    if (!Tem(atributo))
        return padrao;
    QString texto = Texto(atributo).trimmed();
    // A comma is taken as the decimal separator, so "1,5" reads as 1.5.
    texto.replace(u',', u'.');
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (!ok || !std::isfinite(valor))
        Falha(QStringLiteral("número inválido \"%1\" em %2").arg(Texto(atributo), atributo));
    // The range applies only to values written in the template; a default returned for an absent
    // attribute is never checked.
    if (valor < minimo || valor > maximo)
        Falha(QStringLiteral("número fora do intervalo \"%1\" em %2 (de %3 a %4)")
                  .arg(Texto(atributo), atributo, QString::number(minimo, 'g', 10),
                       QString::number(maximo, 'g', 10)));
    return valor;
}

int AtributosFr3::Inteiro(const QString& atributo, int padrao, int minimo, int maximo) const {
    // The range is checked on the untruncated value, and truncation goes toward zero: 2.9 gives 2
    // and -2.9 gives -2.
    return int(std::trunc(Numero(atributo, padrao, minimo, maximo)));
}

bool AtributosFr3::Logico(const QString& atributo, bool padrao) const {
    if (!Tem(atributo))
        return padrao;
    const QString texto = Texto(atributo).trimmed();
    // Only "True" and "False" are accepted, in any letter case; "1" or "yes" fail.
    if (texto.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    Falha(QStringLiteral("valor lógico inválido \"%1\" em %2").arg(texto, atributo));
}

int AtributosFr3::Opcao(const QString& atributo, const QStringList& nomes, int padrao) const {
    if (!Tem(atributo))
        return padrao;
    const QString texto = Texto(atributo).trimmed();
    // The index of the matched name is the result, so each list's order must match the enum it is
    // cast to.
    for (int i = 0; i < nomes.size(); ++i) {
        if (texto.compare(nomes[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    Falha(QStringLiteral("valor inválido \"%1\" em %2").arg(texto, atributo));
}

std::optional<QColor> AtributosFr3::Cor(const QString& atributo, std::optional<QColor> padrao) const {
    if (!Tem(atributo))
        return padrao;
    const QString texto = Texto(atributo).trimmed();
    bool ok = false;
    // A leading "$" means hexadecimal, otherwise the text is read as decimal, and when neither
    // parses it is looked up by name. "$FF0000" is blue, and "clNone" gives nullopt even when a
    // default is given.
    qint64 valor = texto.startsWith(u'$') ? texto.mid(1).toLongLong(&ok, 16) : texto.toLongLong(&ok);
    if (!ok) {
        const auto nome = CoresPorNome().constFind(texto.toLower());
        if (nome == CoresPorNome().cend())
            Falha(QStringLiteral("cor inválida \"%1\" em %2").arg(texto, atributo));
        valor = nome.value();
    }
    return CorDoValor(valor);
}

QRectF AtributosFr3::Caixa() const {
    // No range checks apply, so negative or zero sizes pass through.
    return QRectF(Numero(QStringLiteral("Left"), 0), Numero(QStringLiteral("Top"), 0),
                  Numero(QStringLiteral("Width"), 0), Numero(QStringLiteral("Height"), 0));
}

AlinhamentoH AtributosFr3::HAlign() const {
    static const QStringList nomes = {QStringLiteral("haLeft"), QStringLiteral("haRight"),
                                      QStringLiteral("haCenter"), QStringLiteral("haBlock")};
    // haLeft is the default when the attribute is absent.
    return AlinhamentoH(Opcao(QStringLiteral("HAlign"), nomes, 0));
}

AlinhamentoV AtributosFr3::VAlign() const {
    static const QStringList nomes = {QStringLiteral("vaTop"), QStringLiteral("vaBottom"),
                                      QStringLiteral("vaCenter")};
    return AlinhamentoV(Opcao(QStringLiteral("VAlign"), nomes, 0));
}

// Starts from the FonteRelatorio defaults and overrides only the attributes present.
FonteRelatorio AtributosFr3::Fonte() const {
    FonteRelatorio fonte;
    fonte.nome = Texto(QStringLiteral("Font.Name"), fonte.nome);
    // The height wins when both are written, as in the engine's own files; a negative height is
    // the character height in pixels, a positive one the cell height.
    if (Tem(QStringLiteral("Font.Height")))
        fonte.pontos = std::abs(Numero(QStringLiteral("Font.Height"), 0)) * 72.0 / 96.0;
    else
        fonte.pontos = Numero(QStringLiteral("Font.Size"), fonte.pontos);
    // This check covers values from both Font.Height and Font.Size.
    if (fonte.pontos <= 0 || fonte.pontos > 1000)
        Falha(QStringLiteral("tamanho de fonte inválido"));
    if (Tem(QStringLiteral("Font.Style"))) {
        bool ok = false;
        const QStringList estilos = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                     QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
        fonte.estilo = Conjunto(Texto(QStringLiteral("Font.Style")), estilos, &ok);
        if (!ok)
            Falha(QStringLiteral("estilo de fonte inválido \"%1\"").arg(Texto(QStringLiteral("Font.Style"))));
    }
    // A font colour of clNone or clDefault falls back to black.
    fonte.cor = Cor(QStringLiteral("Font.Color"), fonte.cor).value_or(QColor(Qt::black));
    return fonte;
}

LinhaMoldura AtributosFr3::Linha(const QString& prefixo, const LinhaMoldura& padrao) const {
    static const QStringList estilos = {QStringLiteral("fsSolid"),   QStringLiteral("fsDash"),
                                        QStringLiteral("fsDashDot"), QStringLiteral("fsDashDotDot"),
                                        QStringLiteral("fsDot"),     QStringLiteral("fsDouble"),
                                        QStringLiteral("fsAltDot"),  QStringLiteral("fsSquare")};
    LinhaMoldura linha;
    // Style, width and colour each fall back to the default line on their own. A colour of clNone
    // gives an invalid QColor.
    linha.estilo = EstiloLinha(Opcao(prefixo + QStringLiteral("Style"), estilos, int(padrao.estilo)));
    linha.largura = Numero(prefixo + QStringLiteral("Width"), padrao.largura, 0, 1000);
    linha.cor = Cor(prefixo + QStringLiteral("Color"), padrao.cor).value_or(QColor());
    return linha;
}

Moldura AtributosFr3::Frame() const {
    Moldura moldura;
    if (Tem(QStringLiteral("Frame.Typ"))) {
        bool ok = false;
        const QStringList lados = {QStringLiteral("ftLeft"), QStringLiteral("ftRight"),
                                   QStringLiteral("ftTop"), QStringLiteral("ftBottom")};
        moldura.lados = Conjunto(Texto(QStringLiteral("Frame.Typ")), lados, &ok);
        if (!ok)
            Falha(QStringLiteral("moldura inválida \"%1\"").arg(Texto(QStringLiteral("Frame.Typ"))));
    }
    // Newer designers may give each side its own line.
    moldura.geral = Linha(QStringLiteral("Frame."), moldura.geral);
    const QStringList prefixos = {QStringLiteral("Frame.LeftLine."), QStringLiteral("Frame.RightLine."),
                                  QStringLiteral("Frame.TopLine."), QStringLiteral("Frame.BottomLine.")};
    for (int lado = 0; lado < 4; ++lado)
        moldura.linhas[std::size_t(lado)] = Linha(prefixos[lado], moldura.geral);
    return moldura;
}

Preenchimento AtributosFr3::Fill() const {
    static const QStringList tipos = {QStringLiteral("ftBrush"), QStringLiteral("ftGradient"),
                                      QStringLiteral("ftGlass")};
    static const QStringList classes = {QStringLiteral("TfrxBrushFill"), QStringLiteral("TfrxGradientFill"),
                                        QStringLiteral("TfrxGlassFill")};
    // The kind is written as the designer's name or as the fill's class.
    const QString tipoEscrito = Texto(QStringLiteral("FillType"));
    const int indiceClasse = classes.indexOf(tipoEscrito.trimmed());
    // A text that is neither a class nor a designer name fails in Opcao.
    const int tipo = indiceClasse >= 0 ? indiceClasse : Opcao(QStringLiteral("FillType"), tipos, 0);
    Preenchimento fill;
    if (tipo == 1) {
        static const QStringList estilos = {QStringLiteral("gsHorizontal"), QStringLiteral("gsVertical"),
                                            QStringLiteral("gsElliptic"),   QStringLiteral("gsRectangle"),
                                            QStringLiteral("gsVertCenter"), QStringLiteral("gsHorizCenter")};
        fill.tipo = Preenchimento::Tipo::Gradiente;
        // Start and end colours default to white and black.
        fill.fundo = Cor(QStringLiteral("Fill.StartColor"), QColor(Qt::white)).value_or(QColor());
        fill.frente = Cor(QStringLiteral("Fill.EndColor"), QColor(Qt::black)).value_or(QColor());
        fill.gradiente = EstiloGradiente(Opcao(QStringLiteral("Fill.GradientStyle"), estilos, 0));
        return fill;
    }
    if (tipo == 2) {
        fill.tipo = Preenchimento::Tipo::Vidro;
        fill.fundo = Cor(QStringLiteral("Fill.Color"), QColor(Qt::white)).value_or(QColor());
        // The blend is checked against the range 0 to 1.
        fill.mistura = Numero(QStringLiteral("Fill.Blend"), fill.mistura, 0, 1);
        return fill;
    }
    static const QStringList estilos = {QStringLiteral("bsSolid"),      QStringLiteral("bsClear"),
                                        QStringLiteral("bsHorizontal"), QStringLiteral("bsVertical"),
                                        QStringLiteral("bsFDiagonal"),  QStringLiteral("bsBDiagonal"),
                                        QStringLiteral("bsCross"),      QStringLiteral("bsDiagCross")};
    // This table runs parallel to estilos, so the index from Opcao picks the matching Qt pattern.
    static const Qt::BrushStyle hachuras[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                              Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    // Older designers keep the background in Color.
    const QString fundo =
        Tem(QStringLiteral("Fill.BackColor")) ? QStringLiteral("Fill.BackColor") : QStringLiteral("Color");
    fill.fundo = Cor(fundo, std::nullopt).value_or(QColor());
    fill.frente = Cor(QStringLiteral("Fill.ForeColor"), QColor(Qt::black)).value_or(QColor());
    fill.hachura = hachuras[Opcao(QStringLiteral("Fill.Style"), estilos, 0)];
    // A solid brush paints only with a valid background, so Color = clNone gives Nenhum. bsClear
    // never paints, and a hatch paints even without a background.
    const bool pinta = fill.hachura == Qt::SolidPattern ? fill.fundo.isValid() : fill.hachura != Qt::NoBrush;
    fill.tipo = pinta ? Preenchimento::Tipo::Pincel : Preenchimento::Tipo::Nenhum;
    return fill;
}
