// The call display's window at the TV sizes it is made for: what it shows of a screen's state, the
// flash of a new call, the colours of normal and preferential tickets, the notice of a database
// that cannot be read, and that everything fits. Pictures go to QIR_SCREENSHOT_DIR when it is set.
#include "display/JanelaPainel.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TChamadaPainel Chamada(int id, const char* sigla, int numero, bool preferencial, const QString& terminal,
                       bool rechamada = false) {
    TChamadaPainel c;
    c.id = id;
    c.senha = id;
    c.sigla = QString::fromLatin1(sigla);
    c.numero = QString::number(numero);
    c.preferencial = preferencial;
    c.terminal = terminal;
    c.rechamada = rechamada;
    return c;
}

// A busy morning: the ticket just called and seven before it.
TTelaPainel TelaCheia(bool preferencial) {
    TTelaPainel tela;
    tela.empresa = QString::fromUtf8("KORVA Atendimento - Unidade Centro");
    tela.aguardando = 23;
    tela.atual = Chamada(20, preferencial ? "PG" : "CA", 128, preferencial, QString::fromUtf8("Guichê 12"));
    const char* siglas[] = {"CA", "IN", "PG", "AP", "CA", "ND", "IN"};
    for (int i = 0; i < 7; ++i)
        tela.historico.push_back(
            Chamada(19 - i, siglas[i], 120 - i * 3, i % 3 == 2,
                    i % 2 ? QStringLiteral("Mesa %1").arg(i) : QString::fromUtf8("Guichê %1").arg(i + 1)));
    return tela;
}

void Foto(QWidget& janela, const QString& nome) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        janela.grab().save(QDir(pasta).filePath(nome));
}

// The label lies whole inside its parent and its text is not wider than the label.
void Cabe(const QLabel* rotulo) {
    SCOPED_TRACE(rotulo->objectName().toStdString() + ": " + rotulo->text().toStdString());
    const QRect dentro = rotulo->parentWidget()->rect();
    EXPECT_TRUE(dentro.contains(rotulo->geometry()))
        << rotulo->geometry().width() << " in " << dentro.width();
    EXPECT_LE(QFontMetrics(rotulo->font()).horizontalAdvance(rotulo->text()), rotulo->width());
}

class JanelaPainel : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        janela.resize(GetParam());
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }
    QString Nome(const char* quadro) const {
        return QStringLiteral("painel-%1x%2-%3.png")
            .arg(GetParam().width())
            .arg(GetParam().height())
            .arg(quadro);
    }
    TJanelaPainel janela;
};

TEST_P(JanelaPainel, NovaChamadaPiscaEDepoisFicaNaCorDaSenha) {
    const TTelaPainel tela = TelaCheia(true);
    janela.Mostra(tela, true);
    EXPECT_EQ(janela.LblSenha->text(), "PG-128");
    EXPECT_TRUE(janela.LblPreferencial->isVisible());
    EXPECT_EQ(janela.LblTerminal->text(), QString::fromUtf8("Guichê 12"));
    EXPECT_EQ(janela.LblEmpresa->text(), QString::fromUtf8("KORVA Atendimento - Unidade Centro"));
    EXPECT_EQ(janela.LblAguardando->text(), "23 senhas aguardando");
    EXPECT_FALSE(janela.LblAviso->isVisible());
    // Flashing: the panel is inverted (white, the ticket's colour for the text) every other beat.
    EXPECT_TRUE(janela.Piscando());
    EXPECT_TRUE(janela.PnlAtual->styleSheet().contains("background: white"))
        << janela.PnlAtual->styleSheet().toStdString();
    QTest::qWait(20);
    for (const QLabel* rotulo :
         {janela.LblSenha, janela.LblPreferencial, janela.LblTerminal, janela.LblHistoricoPreferencial[2]}) {
        Cabe(rotulo);
        EXPECT_GE(rotulo->height(), rotulo->fontMetrics().height()) << rotulo->objectName().toStdString();
    }
    Foto(janela, Nome("chamada-piscando"));

    QSignalSpy fimPisca(janela.TmrPisca, &QTimer::timeout);
    janela.TmrPisca->setInterval(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !janela.Piscando(); }, 3000));
    EXPECT_EQ(fimPisca.size(), TJanelaPainel::kPiscadas);
    EXPECT_FALSE(janela.TmrPisca->isActive());
    EXPECT_TRUE(janela.PnlAtual->styleSheet().contains("background: #d84315"));

    // A normal ticket: blue, no "PREFERENCIAL"; the same screen again does not flash.
    janela.Mostra(TelaCheia(false), false);
    EXPECT_FALSE(janela.Piscando());
    EXPECT_FALSE(janela.LblPreferencial->isVisible());
    EXPECT_TRUE(janela.PnlAtual->styleSheet().contains("background: #1565c0"));
}

TEST_P(JanelaPainel, HistoricoCheioCabeNaTela) {
    const TTelaPainel tela = TelaCheia(false);
    janela.Mostra(tela, false);
    QTest::qWait(20);
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(janela.LblHistoricoSenha[i]->text(), tela.historico[i].Senha());
        EXPECT_EQ(janela.LblHistoricoTerminal[i]->text(), tela.historico[i].terminal);
        EXPECT_EQ(janela.LblHistoricoPreferencial[i]->isVisible(), tela.historico[i].preferencial);
        EXPECT_TRUE(janela.PnlHistorico[i]->styleSheet().contains(
            tela.historico[i].preferencial ? "#d84315" : "#1565c0"));
        Cabe(janela.LblHistoricoSenha[i]);
        Cabe(janela.LblHistoricoTerminal[i]);
        // Rows stay apart and inside the screen.
        EXPECT_GT(janela.PnlHistorico[i]->height(),
                  janela.LblHistoricoSenha[i]->fontMetrics().height() * 0.9);
    }
    // Read from 5 m: the ticket takes a quarter of the screen's height, the counter a tenth.
    EXPECT_NEAR(janela.LblSenha->font().pixelSize(), GetParam().height() * 0.25, GetParam().height() * 0.02);
    EXPECT_GE(janela.LblTerminal->font().pixelSize(), GetParam().height() * 0.08);
    for (const QLabel* rotulo :
         {janela.LblSenha, janela.LblTerminal, janela.LblEmpresa, janela.LblAguardando})
        Cabe(rotulo);
    Foto(janela, Nome("historico-cheio"));

    // A very long counter name shrinks to fit instead of being cut.
    TTelaPainel longa = tela;
    longa.atual->terminal = QString::fromUtf8("Guichê de Atendimento Preferencial Número 12");
    janela.Mostra(longa, false);
    QTest::qWait(20);
    Cabe(janela.LblTerminal);
}

TEST_P(JanelaPainel, BancoInacessivelAvisaNoCantoEMantemATela) {
    janela.Mostra(TelaCheia(false), false);
    const QString contagem = janela.LblAguardando->text();
    janela.MostraConexao(false, QString::fromUtf8("Sem conexão com o banco de dados"));
    QTest::qWait(20);
    EXPECT_TRUE(janela.LblAviso->isVisible());
    EXPECT_TRUE(janela.LblAviso->text().startsWith(QString::fromUtf8("Sem conexão com o banco de dados")));
    EXPECT_EQ(janela.LblSenha->text(), "CA-128");
    EXPECT_EQ(janela.LblHistoricoSenha[6]->text(), "IN-102");
    // Unread, the count is not claimed; the notice says when the screen was read.
    EXPECT_TRUE(janela.LblAguardando->text().isEmpty()) << janela.LblAguardando->text().toStdString();
    EXPECT_TRUE(janela.LblAviso->text().contains(QString::fromUtf8("última leitura às")));
    // In the bottom-right corner, below the panels, on a line of its own above the count's.
    const QRect aviso(janela.LblAviso->mapTo(&janela, QPoint()), janela.LblAviso->size());
    const QRect aguardando(janela.LblAguardando->mapTo(&janela, QPoint()), janela.LblAguardando->size());
    EXPECT_GE(aviso.right(), janela.width() - 40);
    EXPECT_LE(aviso.right(), janela.width());
    EXPECT_LE(aviso.bottom(), janela.height());
    EXPECT_GT(aviso.top(), janela.PnlAtual->mapTo(&janela, QPoint()).y() + janela.PnlAtual->height());
    EXPECT_FALSE(aviso.intersects(aguardando));
    Cabe(janela.LblAviso);
    Foto(janela, Nome("sem-conexao"));
    janela.MostraConexao(true, QString());
    EXPECT_FALSE(janela.LblAviso->isVisible());
    EXPECT_EQ(janela.LblAguardando->text(), contagem);
}

// A display that never read the database claims no waiting count, and its notice leaves room for
// the count once it comes.
TEST_P(JanelaPainel, SemLeituraNaoDizQueNinguemAguarda) {
    TJanelaPainel nova;
    nova.resize(GetParam());
    nova.show();
    nova.MostraConexao(false, QString::fromUtf8("Sem conexão com o banco de dados: o servidor não responde"));
    QTest::qWait(20);
    EXPECT_FALSE(nova.LblAguardando->text().contains("aguardando"))
        << nova.LblAguardando->text().toStdString();
    TTelaPainel tela;
    tela.aguardando = 4;
    nova.Mostra(tela, false);
    nova.MostraConexao(false, QString::fromUtf8("Sem conexão com o banco de dados: o servidor não responde"));
    nova.MostraConexao(true, QString());
    QTest::qWait(20);
    EXPECT_EQ(nova.LblAguardando->text(), "4 senhas aguardando");
}

// The rectangle of a widget in the window's coordinates.
QRect NaJanela(const QWidget* w, const QWidget& janela) {
    return QRect(w->mapTo(&janela, QPoint()), w->size());
}

// An office with twelve services turns on the lines per service: the window keeps its size and
// every line is whole on the screen, as is the rest.
TEST_P(JanelaPainel, DozeServicosCabemNaJanela) {
    TTelaPainel tela = TelaCheia(true);
    const char* nomes[] = {"ABERTURA DE PROCESSO",
                           "CADASTRO",
                           "PAGAMENTOS E BOLETOS",
                           "INFORMAÇÕES",
                           "NOTA DIGITAL",
                           "DOCUMENTOS",
                           "RENOVAÇÃO DE LICENÇA",
                           "PROTOCOLO",
                           "ATENDIMENTO EMPRESARIAL",
                           "PARCELAMENTO DE DÍVIDAS",
                           "CERTIDÕES",
                           "RECLAMAÇÕES"};
    for (int i = 0; i < 12; ++i) {
        TEsperaServico e;
        e.nome = QString::fromUtf8(nomes[i]);
        e.aguardando = i * 3;
        e.espera = TEstimativa{i * 400 + 100, i == 5};
        tela.esperas.push_back(e);
    }
    janela.Mostra(tela, false);
    QTest::qWait(20);
    EXPECT_EQ(janela.size(), GetParam());
    ASSERT_GE(janela.LblEspera.size(), 12u);
    const QRect historico = NaJanela(janela.LblTituloHistorico->parentWidget(), janela);
    for (int i = 0; i < 12; ++i) {
        const QLabel* linha = janela.LblEspera[static_cast<size_t>(i)];
        SCOPED_TRACE(linha->text().toStdString());
        EXPECT_TRUE(linha->isVisible());
        EXPECT_TRUE(janela.rect().contains(NaJanela(linha, janela))) << NaJanela(linha, janela).bottom();
        EXPECT_GE(linha->height(), linha->fontMetrics().height());
        EXPECT_LE(linha->fontMetrics().horizontalAdvance(linha->text()), linha->width());
        EXPECT_GT(NaJanela(linha, janela).top(), historico.bottom());
        // Still read from across the room.
        EXPECT_GE(linha->font().pixelSize(), GetParam().height() / 50);
    }
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        Cabe(janela.LblHistoricoSenha[i]);
        EXPECT_GE(janela.LblHistoricoSenha[i]->height(), janela.LblHistoricoSenha[i]->fontMetrics().height());
    }
    for (const QLabel* rotulo : {janela.LblSenha, janela.LblTerminal, janela.LblAguardando}) {
        Cabe(rotulo);
        EXPECT_GE(rotulo->height(), rotulo->fontMetrics().height()) << rotulo->objectName().toStdString();
        EXPECT_TRUE(janela.rect().contains(NaJanela(rotulo, janela)));
    }
    Foto(janela, Nome("doze-servicos"));

    // Without the database the lines go, and come back with it, still inside the window.
    janela.MostraConexao(false, QString::fromUtf8("Sem conexão com o banco de dados"));
    janela.MostraConexao(true, QString());
    QTest::qWait(20);
    EXPECT_EQ(janela.size(), GetParam());
    EXPECT_TRUE(janela.rect().contains(NaJanela(janela.LblEspera[11], janela)));
}

TEST_P(JanelaPainel, AntesDaPrimeiraChamadaERechamada) {
    janela.Mostra(TTelaPainel(), false);
    EXPECT_EQ(janela.LblSenha->text(), QString::fromUtf8("—"));
    EXPECT_EQ(janela.LblTerminal->text(), "Aguardando a primeira chamada");
    EXPECT_FALSE(janela.LblRotuloTerminal->isVisible());
    EXPECT_EQ(janela.LblAguardando->text(), "Nenhuma senha aguardando");
    for (const QLabel* linha : janela.LblHistoricoSenha)
        EXPECT_TRUE(linha->text().isEmpty());
    TTelaPainel tela;
    tela.atual = Chamada(1, "AP", 7, false, QStringLiteral("Mesa 2"), true);
    tela.aguardando = 1;
    janela.Mostra(tela, true);
    EXPECT_EQ(janela.LblRotulo->text(), "SENHA CHAMADA NOVAMENTE");
    EXPECT_EQ(janela.LblAguardando->text(), "1 senha aguardando");
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, JanelaPainel, ::testing::Values(QSize(1920, 1080), QSize(1280, 720)),
                         [](const auto& caso) {
                             return std::to_string(caso.param.width()) + "x" +
                                    std::to_string(caso.param.height());
                         });

} // namespace
