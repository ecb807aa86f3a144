// An office made from the browser alone: a database created by qir-admin init, set up in headless
// Chromium through qir-web's set-up pages (company, group, two services, terminal, attendant); then
// the real kiosk shows those two services in their colours, prints a ticket with the company's name,
// and the real qir-terminal, as the terminal registered in the browser, calls it.
#include "data/firebird/PoolAnexos.h"
#include "platform/gui/BotaoNavegacao.h"
#include "support/FilaImpressoraTeste.h"
#include "support/Programa.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

TEST(EscritorioPeloNavegador, QuiosqueMostraImprimeETerminalChama) {
    if (!FilaImpressoraTeste::Disponivel())
        GTEST_SKIP() << "no CUPS scheduler (the test script starts one)";
    QuiosqueTeste q;
    const QString banco = q.banco.CaminhoBanco();
    ASSERT_TRUE(QFile::remove(banco));
    const SaidaPrograma criado = ExecutaAdmin({"init", banco});
    ASSERT_EQ(criado.codigo, 0) << criado.erros.toStdString();

    QProcess navegador;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QIR_ADMINISTRACAO_LOCAL", banco);
    ambiente.insert("QIR_ADMIN_EXE", QIR_ADMIN_EXE_TESTE);
    ambiente.insert("QIR_WEB_EXE", QIR_WEB_EXE_TESTE);
    ambiente.insert("QIR_WEB_CAPTURAS", QIR_CAPTURAS_TESTE);
    navegador.setProcessEnvironment(ambiente);
    navegador.setProcessChannelMode(QProcess::MergedChannels);
    navegador.start("/usr/bin/python3", {"-B", PastaFontes() + "/tests/web/administracao.py"});
    ASSERT_TRUE(navegador.waitForFinished(240000));
    const QString saida = QString::fromUtf8(navegador.readAll());
    if (navegador.exitCode() == 77)
        GTEST_SKIP() << saida.toStdString();
    ASSERT_EQ(navegador.exitCode(), 0) << saida.toStdString();

    FilaImpressoraTeste fila;
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    const struct {
        const char* titulo;
        QColor botao;
        QColor fonte;
    } servicos[] = {{"Carteira de identidade", QColor(0x00, 0x40, 0x80), QColor(Qt::white)},
                    {"Certidão de nascimento", QColor(0x20, 0x7A, 0x20), QColor(Qt::yellow)}};
    for (const auto& s : servicos) {
        TJvNavPanelButton* b = q.Botao(d.PnlTipo_Atend, QString::fromUtf8(s.titulo));
        EXPECT_TRUE(b->isVisible()) << s.titulo;
        EXPECT_EQ(b->ButtonColorFrom(), s.botao) << s.titulo;
        EXPECT_EQ(b->FontColor(), s.fonte) << s.titulo;
    }
    QDir().mkpath(QIR_CAPTURAS_TESTE);
    EXPECT_TRUE(j.grab().save(QStringLiteral(QIR_CAPTURAS_TESTE) + "/admin-quiosque.png"));

    q.Toca(q.Botao(d.PnlTipo_Atend, QString::fromUtf8("Carteira de identidade")));
    const QStringList impressos = fila.Impressos();
    ASSERT_EQ(impressos.size(), 1);
    const QString texto = TextoDoPdf(impressos[0]);
    for (const char* parte : {"Cartório Vila Nova", "RG", "11.222.333/0001-81"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    // The embedded database opens in one process at a time: the kiosk lets it go.
    q.janela.reset();
    TPoolAnexos::Global().Esvazia();

    // The terminal of the browser's form, by its identity, calls the ticket just printed.
    const SaidaPrograma chamada =
        ExecutaPrograma(QIR_TERMINAL_EXE_TESTE, {"--local", banco, "--mac", "02-00-00-00-00-31", "call"});
    ASSERT_EQ(chamada.codigo, 0) << chamada.erros.toStdString() << chamada.saida.toStdString();
    EXPECT_TRUE(chamada.saida.contains(QLatin1String("RG-1"))) << chamada.saida.toStdString();
    EXPECT_EQ(q.banco.Valor(
                  "SELECT COUNT(*) FROM ATEND_SENHA WHERE SIGLA_SENHA = 'RG' AND ID_ATEND_TERM IS NOT NULL"),
              "1");
}
