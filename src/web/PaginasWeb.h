#pragma once

#include "web/AcoesSupervisor.h"
#include "web/FigurasAtendimento.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

// The manager's pages as HTML (Portuguese), the report as CSV, the style sheet and the script.

// What every page around the figures shows.
struct TContextoPagina {
    QString escritorio;     // the office's name
    QString usuario;        // who is logged in
    QByteArray csrf;        // the session's token for the logout form
    bool bancoOk = true;    // the database could be read at the last try
    QString motivo;         // why not, when it could not
    QString atual;          // "agora", "dia", "relatorio", "rede": the menu item shown as current
    QString base;           // where the office's pages start: "" or "/e/NOME"
    QString aoVivo;         // the WebSocket path of the page's live part
    bool rede = false;      // the server shows several offices: the menu links the network page
    QString avisoSeguranca; // shown to the supervisor on every page (the demo database password)
    bool administrador = false; // the menu links the office's set-up
};

// One office on the network page.
struct TResumoEscritorio {
    QString nome;
    QString base;
    QString empresa;
    bool lido = false; // read at least once (good or not)
    bool bancoOk = true;
    QString erro;
    const TAgora* agora = nullptr; // the last good reading
    bool acesso = true;            // the viewer is a supervisor there: figures and link shown
};

QString PaginaLogin(const QString& mensagem, const QString& login);
QString PaginaAgora(const TContextoPagina& contexto, const TAgora* agora);
// The live part of "Agora" (replaced in the page by every push).
QString FragmentoAgora(const TAgora& agora);
// The network page and its live part: each office's figures now, side by side.
QString FragmentoRede(const std::vector<TResumoEscritorio>& escritorios);
QString PaginaRede(const TContextoPagina& contexto, const QString& fragmento);
QString PaginaDia(const TContextoPagina& contexto, const QDate& dia, const TFigurasPeriodo* figuras);
QString PaginaRelatorio(const TContextoPagina& contexto, const QDate& de, const QDate& ate,
                        const TFigurasPeriodo* periodo, const std::vector<TFigurasPeriodo>& dias);
// Today's waiting tickets with the supervisor's actions (cancel, move to another service), each a
// form carrying the session's CSRF token; `aviso` says how the last action went.
QString PaginaFila(const TContextoPagina& contexto, const TFilaAguardando& fila, const QString& aviso,
                   bool erro);
// Any page of the manager's: the header, menu and notices around `conteudo` (HTML).
QString PaginaComMoldura(const TContextoPagina& contexto, const QString& titulo, const QString& conteudo);
// A page saying that something could not be shown (bad dates, the database away).
QString PaginaAviso(const TContextoPagina& contexto, const QString& titulo, const QString& texto);

// UTF-8 with a byte-order mark, ";" between fields, decimal comma: as spreadsheets in Brazil open
// it. One row per day and service, per day and terminal, then the period's rows.
QByteArray RelatorioCsv(const QDate& de, const QDate& ate, const TFigurasPeriodo& periodo,
                        const std::vector<TFigurasPeriodo>& dias);

// Minutes with one decimal and a decimal comma ("4,5"); "–" without values.
QString Minutos(double segundos, bool haValores = true);

QByteArray EstiloCss();
QByteArray ScriptPainel();
