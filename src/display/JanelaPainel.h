#pragma once

#include "display/PainelChamadas.h"

#include <QWidget>
#include <array>
#include <vector>

class QGridLayout;
class QLabel;
class QTimer;

// The call display on the waiting room's TV, read from across the room: the ticket just called in
// very large letters on a panel whose colour tells normal (blue) from preferential (orange)
// tickets, "PREFERENCIAL" on it when it is one, the counter to go to; the tickets called before it
// with their counters; how many tickets wait; the office's name and the time. A new call flashes
// for a few seconds. When the database cannot be read the screen stays as it was and a notice in
// the corner says so. Everything scales with the screen (1920 x 1080, 1280 x 720, ...) and the window
// keeps the size it is given: what does not fit at the screen's scale gets smaller fonts.
class TJanelaPainel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPiscadas = 10;
    static constexpr int kIntervaloPiscaMs = 450;

    explicit TJanelaPainel(QWidget* dono = nullptr);
    ~TJanelaPainel() override;
    Q_DISABLE_COPY_MOVE(TJanelaPainel)

    // Shows what the display's work reads, as it reads it.
    void Acompanha(TPainelChamadas& painel);
    void Mostra(const TTelaPainel& tela, bool novaChamada);
    void MostraConexao(bool conectado, const QString& motivo);
    // Full screen also on a bare X server (a TV without a window manager), where nobody acts on
    // the request.
    void MostraTelaCheia();
    bool Piscando() const;
    // The texts of the lines per service on the screen.
    QStringList LinhasEspera() const;

    QLabel* LblEmpresa;
    QLabel* LblHora;
    QWidget* PnlAtual;
    QLabel* LblRotulo;
    QLabel* LblSenha;
    QLabel* LblPreferencial;
    QLabel* LblRotuloTerminal;
    QLabel* LblTerminal;
    QLabel* LblTituloHistorico;
    std::array<QWidget*, TPainelChamadas::kHistorico> PnlHistorico;
    std::array<QLabel*, TPainelChamadas::kHistorico> LblHistoricoSenha;
    std::array<QLabel*, TPainelChamadas::kHistorico> LblHistoricoPreferencial;
    std::array<QLabel*, TPainelChamadas::kHistorico> LblHistoricoTerminal;
    QLabel* LblAguardando;
    // One line per service, when the office turns it on, in as many columns as keep them largest.
    QWidget* PnlEspera;
    std::vector<QLabel*> LblEspera;
    QLabel* LblAviso;
    QTimer* TmrPisca;
    QTimer* TmrRelogio;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QWidget* CriaCabecalho();
    QWidget* CriaPainelAtual();
    QWidget* CriaHistorico();
    QWidget* CriaRodape();
    void AjustaFontes();
    void AplicaFontes(int altura);
    void MostraEsperas(const QStringList& linhas);
    void DistribuiEsperas(int altura);
    void ReduzAteCaber(QLabel* rotulo, int largura);
    void PintaAtual();
    void Pisca();
    void MostraHora();

    std::optional<TChamadaPainel> m_atual;
    QString m_ultimaLeitura; // the time of the screen shown, for the notice
    QString m_aguardando;    // the waiting count's text of the last reading, empty before the first
    QStringList m_esperas;   // the lines per service of the last reading
    QGridLayout* m_gradeEspera = nullptr;
    int m_piscadasRestantes = 0;
};
