#pragma once

#include "data/untModel.h"
#include "platform/DataHora.h"

#include <memory>

// A ticket: one row of ATEND_SENHA. The database fills in its number and issue time on insert.
class TAtend_SenhaCTR final : public TModel {
public:
    int ID_ATEND_SENHA = 0;
    int ID_ATEND_TIPO = 0;
    int ID_ATEND_TERM = 0;
    int ID_ATEND_JUST = 0;
    QString SIGLA_SENHA;
    int NUMERO_SENHA = 0;
    TDateTime DATA_SENHA = 0;
    TDateTime HORA_SENHA = 0;
    TDateTime HORA_ATEND = 0;
    QString STATUS;
    int PREFERENCIAL = 0;
    int ID_COLABORADOR = 0;
    QString PRESENCIAL;
    // The ticket's private link (/s/TOKEN): 32 hexadecimal digits of random bits, never the key.
    QString TOKEN_SENHA;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;
    // Set by a load that found the time column NULL (a waiting ticket has no attendance time).
    bool HORA_SENHA_IS_NULL = false;
    bool HORA_ATEND_IS_NULL = false;

    const TMetadados& Metadados() const override;

    bool PodeGravar(const QString& p_Operacao) override;
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) override;
    void SetOldValue() override;
    TSelectConsulta CarregaSelectConsulta() const override;

    // A new ticket with the defaults of the kiosk: today, status "A", issued in person.
    static std::unique_ptr<TAtend_SenhaCTR> NovoRegistro();
    // Loaded from the row p_Codigo when it is all digits; a fresh object otherwise.
    static std::unique_ptr<TAtend_SenhaCTR> CarregaObjeto(const QString& p_Codigo, const QString& p_Status,
                                                          const QString& p_ListaDeCampos);
    // 128 bits from the operating system's random source as 32 lower-case hexadecimal digits.
    static QString NovoToken();
    // Status of a recorded ticket that never came out of the printer: no terminal lists it.
    static constexpr const char* kStatusNaoImpressa = "I";
    // Takes a waiting ticket out of every terminal's queue (status "I"); a ticket that a terminal
    // has taken meanwhile is left alone. Database errors are raised.
    static void RetiraDaFilaNaoImpressa(int p_IDAtend_Senha);
    // Records a new ticket, with a new token, in its own transaction (one INSERT); its key, or 0
    // when the save failed.
    static int GeraSenha(const QString& p_Sigla, const QString& p_Descricao, int p_Preferencial,
                         int p_Codatend, const QString& p_Presencial, int p_IDColaborador,
                         int p_IDAtend_Term);

    // Calling at the attendant terminals (one machine at a time, under the semaphore "SNH").
    // Calls the next ticket of the terminal's queue: its display line, with its key in
    // p_IDAtend_Senha; the empty text and 0 when no ticket was called.
    static QString ChamaProximaSenha(const QString& p_MACAddress_Terminal, int& p_IDAtend_Senha,
                                     int p_ID_Terminal, const QString& p_Atendimento);
    // The same call made as the operation texts word it: the whole queue read, ordered and tried.
    // It calls the same ticket as ChamaProximaSenha; the tests and benchmarks compare the two.
    static QString ChamaProximaSenhaFilaInteira(const QString& p_MACAddress_Terminal, int& p_IDAtend_Senha,
                                                int p_ID_Terminal, const QString& p_Atendimento);
    // The display lines of the terminal's queue in calling order; nothing is called.
    static QStringList RetornaListaSenhas(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                          const QString& p_Atendimento);
    // The first lines of that list and the length of the whole, for a window that shows the head.
    struct TListaResumida {
        QStringList linhas;
        int total = 0;
    };
    static TListaResumida RetornaCabecaListaSenhas(const QString& p_MACAddress_Terminal,
                                                   const QString& p_Atendimento, int p_Limite);
    // In mode "TD", moves waiting preferential tickets forward by the office's ratio.
    static void AplicaRelacaoPrefNormal(QStringList& p_Lista, const QString& p_Atendimento);
    // The ratio on queue entries, from the run of normal calls p_Contador and the ratio p_Relacao.
    static void OrdenaPelaRelacao(QStringList& p_Lista, int p_Contador, int p_Relacao);
    // Tries the queue entries in order; the display line of the first one the database gave to
    // the terminal (its key in p_IDAtend_Senha), or the empty text and 0.
    static QString ChamaPrimeiraConfirmada(const QStringList& p_Entradas, int p_ID_Terminal,
                                           int& p_IDAtend_Senha);
    // The first p_Limite entries of the queue in calling order; `completa` when there are no more.
    struct TCabecaFila {
        QStringList entradas;
        bool completa = false;
    };
    static TCabecaFila CabecaEmOrdem(const QString& p_MACAddress_Terminal, const QString& p_Atendimento,
                                     int p_Limite);
    // "A-7 " or "B-2 Preferencial" from "key#letters#number#preferential".
    static QString LinhaExibicao(const QString& p_Entrada);
    // "Nenhuma senha aguardando", "1 senha aguardando", "7 senhas aguardando".
    static QString TextoAguardando(int p_Quantidade);

private:
    using TChamaEntradas = QString (*)(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                       const QString& p_Atendimento, int& p_IDAtend_Senha);
    static QString ChamaSobSemaforo(const QString& p_MACAddress_Terminal, int& p_IDAtend_Senha,
                                    int p_ID_Terminal, const QString& p_Atendimento, TChamaEntradas p_Chama);
    static QString ChamaDaCabeca(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                 const QString& p_Atendimento, int& p_IDAtend_Senha);
    static QString ChamaDaFilaInteira(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                      const QString& p_Atendimento, int& p_IDAtend_Senha);
};
