#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The pieces the set-up pages are written with: forms whose refused field carries its message
// beside it, lists, notices. Every text from the database or the request is escaped here.

enum class ETipoCampo { Texto, Numero, Cor, Escolha, Marcas, Caixa, Arquivo, Senha };

using TOpcoes = std::vector<std::pair<QString, QString>>; // value, what the person reads

struct TCampoHtml {
    QString nome;
    QString rotulo;
    ETipoCampo tipo = ETipoCampo::Texto;
    QString valor;        // Texto, Numero, Cor, Escolha, Senha (never echoed); Caixa: "S" when ticked
    QStringList marcados; // Marcas: the values ticked
    TOpcoes opcoes;       // Escolha, Marcas
    QString dica;         // shown under the field
    int maximo = 0;       // characters, 0 for none
    QString atributos;    // extra HTML attributes (pattern, inputmode), written as given
};

// A refused value: the field it belongs to (a field name of the form) and the message.
struct TRecusaHtml {
    QString campo;
    QString mensagem;
};

// A form posting to `acao` with the session's CSRF token and `ocultos` (name, value) pairs.
// With an upload field it is sent as multipart/form-data. `previa`: a second button posting the
// field "previa", which draws the page with the values typed and saves nothing.
QString FormularioHtml(const QString& acao, const QByteArray& csrf, const std::vector<TCampoHtml>& campos,
                       const TRecusaHtml& recusa, const QString& botao, const TOpcoes& ocultos = {},
                       bool previa = false);

// A table with a header row; the cells are HTML already.
QString TabelaHtml(const QString& legenda, const QStringList& cabecalho,
                   const std::vector<QStringList>& linhas, const QString& semLinhas);
// "Alterações gravadas." after a saved change, the refusal's message otherwise; empty for neither.
QString AvisoHtml(bool gravado, const TRecusaHtml& recusa);
QString Escapa(const QString& texto);
// A link with escaped address and text.
QString LinkHtml(const QString& href, const QString& texto);
// An image from its bytes (data: address, which the pages' content policy allows).
QString ImagemHtml(const QByteArray& png, const QString& alternativo);
