#include "kiosk/AvisoCliente.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "support/FilaImpressoraTeste.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(AlturaBotao, DivideOPainelEntreOsBotoes) {
    const struct {
        int painel, voltar, N, esperado;
    } casos[] = {
        {520, 50, 3, 123},                    // R(370 / 3)
        {520, 50, 2, 125},                    // R(395 / 2) = 198, limited
        {520, 50, 10, 20},                    // R(19.5): ties to the even integer
        {142, 50, 2, 8},                      // R(8.5)
        {520, 50, 14, 7},  {100, 50, 3, -17}, // negative stays
    };
    for (const auto& c : casos)
        EXPECT_EQ(AlturaBotao(c.painel, c.voltar, c.N), c.esperado) << c.N;
}

struct Senha {
    QString sigla;
    int tipo;
    int preferencial;
};

class PaginasTeste : public ::testing::Test {
protected:
    QString Pagina() { return q.Janela().Desenho().PgCntrlSenhas->ActivePage()->objectName(); }
    Senha UltimaSenha() {
        const QString linha = q.banco.Valor(
            "SELECT FIRST 1 SIGLA_SENHA || '|' || ID_ATEND_TIPO || '|' || PREFERENCIAL || '|' || PRESENCIAL "
            "|| '|' || "
            "STATUS || '|' || COALESCE(NUMERO_SENHA, -1) || '|' || IIF(HORA_SENHA IS NULL, 'SEM', 'COM') "
            "FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
        const QStringList p = linha.split('|');
        EXPECT_EQ(p.value(3), "S");
        EXPECT_EQ(p.value(4), "A");
        EXPECT_GT(p.value(5).toInt(), 0);
        EXPECT_EQ(p.value(6), "COM");
        return {p.value(0), p.value(1).toInt(), p.value(2).toInt()};
    }
    // The kiosk attaches as an office's kiosk does, with its role: the embedded engine checks the
    // rights of the user it is given (though not its password), so a right the kiosk lacks fails here.
    PaginasTeste() { q.banco.Executa(QStringLiteral("GRANT QIR_QUIOSQUE TO USER QUIOSQUE_TESTE")); }

    QuiosqueTeste q;
    VariavelAmbienteTeste m_usuario{"QIR_DB_USER", "QUIOSQUE_TESTE"};
    VariavelAmbienteTeste m_funcao{"QIR_DB_ROLE", "QIR_QUIOSQUE"};
};

// The customer's path through the pages for every way of asking normal/preferential attendance,
// with no, one and two active groups: pages shown, and exactly one ticket where the path ends.
TEST_F(PaginasTeste, FluxosPorParametroEQuantidadeDeGrupos) {
    for (const char* tela : {"S", "F", "N", "X"}) {
        for (int grupos : {0, 1, 2}) {
            SCOPED_TRACE(std::string(tela) + " grupos=" + std::to_string(grupos));
            q.janela.reset();
            q.Configura(tela, grupos);
            const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
            const QString paginaGrupoOuTipo = grupos > 1 ? "TbShtGrupo_Tipo" : "TbShtTipo_Atend";
            auto escolheGrupo = [&] {
                if (grupos > 1) {
                    q.Toca(q.Botao(d.PnlGrupo_Tipo, QString::fromUtf8("ATENDIMENTO GERAL")));
                    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
                }
            };
            const int antes = q.Senhas();
            const QString t = tela;
            if (t == "S") {
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
                q.Toca(d.BtnPreferencial);
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
            } else if (t == "F") {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
                EXPECT_EQ(q.Senhas(), antes);
                q.Toca(d.BtnNaoPreferencial);
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
            } else if (t == "N") {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO  -  PREFERENCIAL"));
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
            } else {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
                EXPECT_EQ(q.Senhas(), antes); // any other value never issues a ticket
                continue;
            }
            ASSERT_EQ(q.Senhas(), antes + 1);
            const Senha s = UltimaSenha();
            EXPECT_EQ(s.sigla, "CA");
            EXPECT_EQ(s.tipo, 1);
            EXPECT_EQ(s.preferencial, t == "F" ? 0 : 1);
        }
    }
}

TEST_F(PaginasTeste, BotoesPorGrupoEDeVolta) {
    q.Configura("F", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    EXPECT_EQ(j.QtdeGrupos(), 2);
    QStringList grupos;
    for (auto* b : q.Botoes(d.PnlGrupo_Tipo))
        grupos << b->Caption();
    EXPECT_EQ(grupos, QStringList({"ATENDIMENTO GERAL", "FINANCEIRO"}));
    // Before the first group touch the type page holds the last group's types.
    auto legendas = [&] {
        QStringList l;
        for (auto* b : q.Botoes(d.PnlTipo_Atend))
            l << b->Caption();
        return l;
    };
    EXPECT_EQ(legendas(), QStringList({"PAGAMENTOS", QString::fromUtf8("NEGOCIAÇÃO DE DÉBITOS")}));
    q.Toca(q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL"));
    EXPECT_EQ(legendas(),
              QStringList({"CADASTRO", QString::fromUtf8("INFORMAÇÕES"), "ABERTURA DE PROCESSO"}));
    EXPECT_EQ(q.Botao(d.PnlTipo_Atend, "CADASTRO")->Hint(), "CA");
    EXPECT_EQ(Tag(q.Botao(d.PnlTipo_Atend, "CADASTRO")), 1);
    // Back buttons: type page -> group page; normal/preferential page -> type page.
    q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    q.Toca(d.BtnVoltarPref_Normal);
    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
    q.Toca(d.BtnVoltarTipo_Atend);
    EXPECT_EQ(Pagina(), "TbShtGrupo_Tipo");
}

TEST_F(PaginasTeste, BotoesGemeosEGeometria) {
    for (int grupos : {1, 2}) {
        q.janela.reset();
        q.Configura("N", grupos);
        TFrmPrincipal& j = q.Inicia();
        const TFrmPrincipal::TDesenho& d = j.Desenho();
        j.CriaBotoesTipo(1); // built at the maximised size
        const auto botoes = q.Botoes(d.PnlTipo_Atend);
        ASSERT_EQ(botoes.size(), 6);
        const int FW = j.width();
        const bool escalado = grupos > 1;
        const int largura = escalado ? ArredondaPar(380.0 * FW / 800) : 380;
        const int larguraGemeo = escalado ? ArredondaPar(340.0 * FW / 800) : 340;
        const int H = AlturaBotao(d.PnlTipo_Atend->height(), 50, 3);
        for (int i = 0; i < 3; ++i) {
            TJvNavPanelButton* normal = botoes[2 * i];
            TJvNavPanelButton* gemeo = botoes[2 * i + 1];
            EXPECT_EQ(gemeo->Caption(), normal->Caption() + "  -  PREFERENCIAL");
            EXPECT_EQ(normal->HelpContext(), 0);
            EXPECT_EQ(gemeo->HelpContext(), 1);
            EXPECT_EQ(normal->geometry(),
                      QRect(ArredondaPar(FW / 4.0) - (escalado ? ArredondaPar(largura / 2.0) : 170),
                            i * (H + 30) + d.pnlTitulo->height() + 25, largura, H));
            EXPECT_EQ(gemeo->geometry(), QRect(ArredondaPar(FW / 4.0) * 3 - ArredondaPar(larguraGemeo / 2.0),
                                               normal->y(), larguraGemeo, H));
            EXPECT_EQ(gemeo->FontColor(), QColor(255, 255, 255));
            EXPECT_EQ(normal->SelectedColorFrom(), QColor(255, 128, 64));
        }
    }
}

TEST_F(PaginasTeste, CorInvalidaParaOsBotoesSeguintes) {
    q.Configura("S", 0);
    q.banco.Executa("UPDATE ATEND_TIPO SET COR_BOTAO = 'azul-claro' WHERE ID_ATEND_TIPO = 3");
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    QStringList legendas;
    for (auto* b : q.Botoes(d.PnlTipo_Atend))
        legendas << b->Caption();
    EXPECT_EQ(legendas, QStringList({"CADASTRO", QString::fromUtf8("INFORMAÇÕES")}));
}

TEST_F(PaginasTeste, ToquesEnfileiradosDuranteUmaSenhaSaoDescartados) {
    q.Configura("N", 1);
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    TJvNavPanelButton* botao = q.Botao(d.PnlTipo_Atend, "CADASTRO");
    const int antes = q.Senhas();
    // A second touch arrives while the first is being handled: it waits in the queue and is dropped.
    const QPoint centro = botao->rect().center();
    QCoreApplication::postEvent(botao,
                                new QMouseEvent(QEvent::MouseButtonPress, centro, botao->mapToGlobal(centro),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonRelease, centro,
                                                       botao->mapToGlobal(centro), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
    q.Toca(botao);
    QTest::qWait(50);
    EXPECT_EQ(q.Senhas(), antes + 1);
}

TEST_F(PaginasTeste, ToquesEmGruposNaoAcumulamComponentes) {
    q.Configura("F", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    q.Toca(q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL"));
    const int depoisDoPrimeiro = j.ComponentesRegistrados();
    for (int i = 0; i < 10; ++i) {
        q.Toca(d.BtnVoltarTipo_Atend);
        q.Toca(q.Botao(d.PnlGrupo_Tipo, i % 2 == 0 ? "FINANCEIRO" : "ATENDIMENTO GERAL"));
    }
    EXPECT_EQ(j.ComponentesRegistrados(), depoisDoPrimeiro);
}

// A customer who walks away leaves the kiosk on the first page after the configured idle time;
// 0 leaves it where it is.
TEST_F(PaginasTeste, SemToqueVoltaAPrimeiraPagina) {
    const struct {
        const char* tela;
        const char* segundos;
        const char* depoisDoToque;
        const char* final;
    } casos[] = {
        {"S", "1", "TbShtGrupo_Tipo", "TabSheet_Pref_Normal"},
        {"F", "1", "TabSheet_Pref_Normal", "TbShtGrupo_Tipo"},
        {"N", "1", "TbShtTipo_Atend", "TbShtGrupo_Tipo"},
        {"S", "0", "TbShtGrupo_Tipo", "TbShtGrupo_Tipo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tela) + " " + c.segundos);
        const VariavelAmbienteTeste ocioso("QIR_IDLE_RETURN_SECONDS", c.segundos);
        q.janela.reset();
        q.Configura(c.tela, 2);
        const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
        if (QString(c.tela) == "S") {
            q.Toca(d.BtnPreferencial);
        } else {
            q.Toca(q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL"));
            if (QString(c.tela) == "F")
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
        }
        EXPECT_EQ(Pagina(), c.depoisDoToque);
        // Touches keep the customer's page.
        QTest::qWait(600);
        QTest::mousePress(d.PgCntrlSenhas->ActivePage(), Qt::LeftButton);
        QTest::qWait(600);
        EXPECT_EQ(Pagina(), c.depoisDoToque);
        QTest::qWait(1000);
        EXPECT_EQ(Pagina(), c.final);
    }
}

// The log is a diagnostic record, never a reason to refuse a ticket: a log folder that cannot be
// written, from the start or since a moment while the kiosk runs.
TEST_F(PaginasTeste, LogQueNaoPodeSerGravadoNaoImpedeASenha) {
    for (const bool desdeOInicio : {true, false}) {
        SCOPED_TRACE(desdeOInicio ? "desde o início" : "durante o uso");
        q.janela.reset();
        QDir(q.banco.pasta.Caminho("LOG")).removeRecursively();
        QFile::remove(q.banco.pasta.Caminho("LOG"));
        const auto estragaLog = [&] {
            QDir(q.banco.pasta.Caminho("LOG")).removeRecursively();
            q.banco.pasta.EscreveArquivo("LOG", "um arquivo no lugar da pasta");
        };
        if (desdeOInicio)
            estragaLog();
        q.Configura("N", 1);
        TFrmPrincipal& j = q.Inicia();
        EXPECT_FALSE(j.FinalizarSistema());
        if (!desdeOInicio)
            estragaLog();
        const int antes = q.Senhas();
        testing::internal::CaptureStderr();
        q.Toca(q.Botao(j.Desenho().PnlTipo_Atend, "CADASTRO"));
        const std::string erros = testing::internal::GetCapturedStderr();
        EXPECT_EQ(q.Senhas(), antes + 1);
        if (!desdeOInicio) {
            EXPECT_NE(erros.find("LOG"), std::string::npos) << erros;
        }
        QFile::remove(q.banco.pasta.Caminho("LOG"));
    }
}

// The tests below print on a CUPS queue of their own, which they pause, refuse, remove or hold.
class ImpressaoTeste : public PaginasTeste {
protected:
    void SetUp() override {
        if (!FilaImpressoraTeste::Disponivel())
            GTEST_SKIP() << "no CUPS scheduler (the test script starts one)";
        fila.emplace();
    }
    TAvisoCliente& Aviso() { return *q.Janela().Desenho().PnlAvisoCliente; }
    QString UltimaChave() {
        return q.banco.Valor("SELECT FIRST 1 ID_ATEND_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    }
    QString UltimoNumero() {
        return q.banco.Valor("SELECT FIRST 1 NUMERO_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    }

    std::optional<FilaImpressoraTeste> fila;
};

const QString kForaDeServico = QString::fromUtf8("Impressora indisponível.\nProcure o atendimento.");

// End to end: a touch prints the ticket on the default printer and says to take it; Alt+F1 prints
// one test ticket per key press, wherever the focus is.
TEST_F(ImpressaoTeste, ToqueImprimeASenhaEAltF1UmaSenhaDeTeste) {
    // With an address configured, the default ticket carries a QR code of the ticket's page there
    // (its token, never its key) and the line that says what it is for.
    const VariavelAmbienteTeste endereco("QIR_TICKET_QR_URL", "https://korva.example/senha/");
    q.Configura("N", 1);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    TJvNavPanelButton* cadastro = q.Botao(d.PnlTipo_Atend, "CADASTRO");
    q.Toca(cadastro);
    const QString numero = UltimoNumero();
    EXPECT_TRUE(Aviso().isVisible());
    EXPECT_EQ(Aviso().Texto(), "Retire sua senha\nCA-" + numero);
    QStringList impressos = fila->Impressos();
    ASSERT_EQ(impressos.size(), 1);
    const QString hora =
        q.banco.Valor("SELECT FIRST 1 HORA_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    const QString texto = TextoDoPdf(impressos[0]);
    for (const QString& parte :
         {QString("KORVA Atendimento"), QString("CA"), QString("-"), numero,
          QDate::currentDate().toString("dd/MM/yyyy"), hora, QString("11.444.777/0001-61"),
          QString("Acompanhe pelo celular")})
        EXPECT_TRUE(texto.contains(parte)) << parte.toStdString() << "\n" << texto.toStdString();
    const QString token =
        q.banco.Valor("SELECT FIRST 1 TOKEN_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    ASSERT_EQ(token.size(), 32);
    EXPECT_EQ(CodigosLidos(impressos[0]), QStringList("QR-Code:https://korva.example/senha/s/" + token));

    cadastro->setFocus();
    QTest::keyClick(cadastro, Qt::Key_F1, Qt::AltModifier); // travels button, panel, page, pages, window
    QTest::keyClick(&j, Qt::Key_F1, Qt::AltModifier);
    impressos = fila->Impressos();
    ASSERT_EQ(impressos.size(), 3);
    for (int i : {1, 2}) {
        const QString teste = TextoDoPdf(impressos[i]);
        EXPECT_TRUE(teste.contains("SENHA TESTE"));
        EXPECT_TRUE(teste.contains("TS"));
        EXPECT_TRUE(teste.contains("000"));
        EXPECT_TRUE(teste.contains(QDate::currentDate().toString("dd/MM/yyyy")));
    }
    // The confirmation goes away by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Aviso().isVisible(); }, 6000));
}

// A printer that cannot print now: no ticket is recorded, the customer reads it in large type and
// the kiosk stays out of service until the printer is back, which it notices by itself.
TEST_F(ImpressaoTeste, ImpressoraIndisponivelNaoRegistraSenha) {
    FilaImpressoraTeste& f = *fila;
    const struct {
        const char* caso;
        std::function<void()> estraga;
        std::function<void()> conserta;
        const char* motivo;
    } casos[] = {
        {"pausada", [&] { f.Pausa(); }, [&] { f.Retoma(); }, "parada, paused"},
        {"recusando", [&] { f.Recusa(); }, [&] { f.Aceita(); }, "recusando trabalhos"},
        {"ausente", [&] { f.Remove(); }, [&] { f.Cria(); }, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        q.janela.reset();
        q.Configura("N", 1);
        const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
        EXPECT_FALSE(Aviso().ForaDeServico());
        c.estraga();
        const int antes = q.Senhas();
        q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
        EXPECT_EQ(q.Senhas(), antes);
        EXPECT_TRUE(Aviso().ForaDeServico());
        EXPECT_TRUE(Aviso().isVisible());
        EXPECT_EQ(Aviso().Texto(), kForaDeServico);
        const QString esperado =
            c.motivo != nullptr
                ? QString("Impressora indisponível: impressora \"%1\": %2").arg(f.Nome(), c.motivo)
                : QString("Impressora indisponível: impressora \"%1\" não instalada").arg(f.Nome());
        EXPECT_TRUE(q.Log().contains(esperado)) << q.Log().toStdString();

        c.conserta();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Aviso().ForaDeServico(); }, 6000));
        EXPECT_TRUE(
            q.Log().contains("Impressora disponível novamente: impressora \"" + f.Nome() + "\": pronta"));
        q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
        EXPECT_EQ(q.Senhas(), antes + 1);
    }
    EXPECT_EQ(f.Impressos().size(), 3);
}

// Polled, the out-of-service state shows before anyone touches, on the first page, and it covers
// the buttons: a touch where a button is reaches nothing.
TEST_F(ImpressaoTeste, ForaDeServicoSemToqueCobreOsBotoes) {
    q.Configura("N", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    TJvNavPanelButton* grupo = q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL");
    const QPoint ondeEstaOGrupo = grupo->mapTo(&j, grupo->rect().center());
    q.Toca(grupo);
    ASSERT_EQ(Pagina(), "TbShtTipo_Atend");
    fila->Pausa();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Aviso().ForaDeServico(); }, 6000));
    EXPECT_EQ(Pagina(), "TbShtGrupo_Tipo");
    QTest::mouseClick(j.windowHandle(), Qt::LeftButton, {}, ondeEstaOGrupo);
    QTest::qWait(50);
    EXPECT_EQ(Pagina(), "TbShtGrupo_Tipo");
    fila->Retoma();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Aviso().isVisible(); }, 6000));
    QTest::mouseClick(j.windowHandle(), Qt::LeftButton, {}, ondeEstaOGrupo);
    QTest::qWait(50);
    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
}

// The print fails after the ticket was recorded: the ticket leaves every terminal's queue, the
// customer is told and the log names it.
TEST_F(ImpressaoTeste, SenhaQueNaoImprimeSaiDaFila) {
    q.Configura("N", 1);
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    fila->NegaAoUsuario(); // the queue looks ready, the job is refused
    const int antes = q.Senhas();
    q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    ASSERT_EQ(q.Senhas(), antes + 1);
    const QString chave = UltimaChave();
    EXPECT_EQ(q.banco.Valor("SELECT STATUS FROM ATEND_SENHA WHERE ID_ATEND_SENHA = " + chave), "I");
    // No terminal can call it.
    EXPECT_EQ(q.banco.Valor("SELECT COUNT(*) FROM SP_CHAMASENHA(" + chave + ", 1)"), "0");
    EXPECT_EQ(Aviso().Texto(), QString::fromUtf8("Sua senha não foi impressa.\nProcure o atendimento."));
    EXPECT_TRUE(q.Log().contains(QString::fromUtf8("Senha não impressa, retirada da fila: chave ") + chave +
                                 ", senha CA-" + UltimoNumero() + ". Erro: "))
        << q.Log().toStdString();
    EXPECT_TRUE(fila->Impressos().isEmpty());
}

// A job the print system accepted but never printed is logged once it has waited for the bound.
TEST_F(ImpressaoTeste, TrabalhoAceitoQueNaoImprimeVaiAoLog) {
    const VariavelAmbienteTeste limite("QIR_STUCK_PRINT_JOB_SECONDS", "1");
    fila->RetemTrabalhos();
    q.Configura("N", 1);
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    const QString esperado =
        QString::fromUtf8("A senha CA-%1 (chave %2) não saiu da impressora \"%3\": trabalho ")
            .arg(UltimoNumero(), UltimaChave(), fila->Nome());
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.Log().contains(esperado); }, 8000)) << q.Log().toStdString();
    EXPECT_TRUE(
        q.Log().contains(QRegularExpression(QRegularExpression::escape(esperado) + "[0-9]+ retido h")));
}

} // namespace
