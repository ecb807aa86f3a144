#pragma once

#include "environment/ConfiguracaoEscritorio.h"
#include "web/admin/HtmlAdmin.h"
#include "web/admin/PaginasAdmin.h"

#include <functional>

// The set-up pages, one function each: a GET draws the page, a POST saves through the office's
// configuration and redirects back, or draws the page again with the refused field's message.

TRespostaAdmin PaginaEmpresa(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaGrupos(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaServicos(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaGuiches(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaUsuarios(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaRegras(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaJustificativas(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaVersoes(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
TRespostaAdmin PaginaHistorico(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);

// Shared by those pages.

// For a POST, runs `grava` (which returns the address to go back to) and answers with the
// redirection; a refused value draws the page again with it (422). A GET, or a POST asking for a
// preview ("previa"), draws the page.
TRespostaAdmin GravaOuDesenha(const TPedidoAdmin& pedido, const QString& titulo,
                              const std::function<QString()>& grava,
                              const std::function<QString(const TRecusaHtml&)>& desenha);
// A page whose changes the web's database role may not make: the list and `comoMudar` (how the
// change is made on the server); a post is refused (403) with nothing written.
TRespostaAdmin SoNoServidor(const TPedidoAdmin& pedido, const QString& titulo, const QString& lista,
                            const QString& comoMudar);
// The posted values of `nomes` (a form's text fields), as the configuration takes them: for a new
// row (`edicao` false) the empty ones are left out, so that they take their defaults.
TCampos CamposPostados(const TPedidoAdmin& pedido, const QStringList& nomes, bool edicao);
// A field's value: the posted one after a refusal, the stored one otherwise.
QString Valor(const TPedidoAdmin& pedido, const TCampos& guardados, const QString& nome);
// "A" or "I" from an "Ativo" tick box.
QString Situacao(const TPedidoAdmin& pedido);
// The key of "?chave=N" (editing a row), of the posted "chave", 0 for none (a new row).
int ChaveDoPedido(const TPedidoAdmin& pedido);
bool Gravado(const TPedidoAdmin& pedido);
// The "Editar" link of a row of a list.
QString Editar(const TPedidoAdmin& pedido, const QString& pagina, int chave);
// The page of a list: the notice, the table, then the form of the row asked for (or of a new one,
// titled `novo`); with `previa` (HTML drawn from the values shown) above it, the form also offers
// to draw it again from what was typed.
QString ListaEFormulario(const TPedidoAdmin& pedido, const QString& pagina, const QString& tabela,
                         const std::vector<TCampoHtml>& campos, const TRecusaHtml& recusa,
                         const QString& novo, const QString& previa = QString());
// The address of a page of the family after a saved change.
QString DestinoGravado(const TPedidoAdmin& pedido, const QString& pagina);
