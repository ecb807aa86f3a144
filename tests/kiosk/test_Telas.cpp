#include "platform/BotaoNavegacao.h"
#include "support/QuiosqueTeste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include "platform/ControlePaginas.h"

namespace {

// The pages as the customer sees them, at the design size and at full HD. Images are written
// to QIR_SCREENSHOT_DIR when it is set; the checks run either way.
TEST(Telas, PaginasDoClienteComOsDadosDeDemonstracao) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    for (const char* tela : {"S", "F", "N"}) {
        QuiosqueTeste q;
        q.Configura(tela, 2);
        TFrmPrincipal& j = q.Inicia();
        for (const QSize tamanho : {QSize(1920, 1080), QSize(800, 600)}) {
            if (tamanho != j.size()) {
                j.showNormal();
                j.resize(tamanho);
            }
            ASSERT_EQ(j.size(), tamanho);
            for (QWidget* pagina : {j.TbShtGrupo_Tipo, j.TabSheet_Pref_Normal, j.TbShtTipo_Atend}) {
                if (QString(tela) == "N" && pagina == j.TabSheet_Pref_Normal)
                    continue; // "N" has no normal/preferential page
                j.PgCntrlSenhas->SetActivePage(pagina);
                const QImage imagem = j.grab().toImage();
                // Every visible button lies inside the window.
                for (auto* botao : pagina->findChildren<TJvNavPanelButton*>()) {
                    if (!botao->isVisible())
                        continue;
                    const QRect r(botao->mapTo(&j, QPoint(0, 0)), botao->size());
                    EXPECT_TRUE(QRect(QPoint(0, 0), tamanho).contains(r))
                        << tela << " " << botao->Caption().toStdString() << " at " << tamanho.width();
                }
                if (!pasta.isEmpty())
                    imagem.save(QDir(pasta).filePath(QStringLiteral("quiosque-%1-%2-%3x%4.png")
                                                         .arg(tela, pagina->objectName())
                                                         .arg(tamanho.width())
                                                         .arg(tamanho.height())));
            }
        }
    }
}

} // namespace
