#pragma once

#include <QStringList>

class QTextStream;

// qir-admin's commands that set an office up as itself: its company and pictures, service groups
// and types, its first administrator, and the whole configuration to and from a file. Each takes
// the command's arguments (without the command word), prints results on `saida`, and returns the
// exit code. A refused value raises EValorRecusado (exit 2) with nothing written.

// Who the history records for a change made from the command line: "qir-admin (account)".
QString UsuarioDaLinhaDeComando();

// company LOCAL CAMPO=VALOR...: fields named as EMPRESA's columns in lower case.
int EmpresaAdmin(const QStringList& p_Argumentos, QTextStream& saida);
// logo LOCAL FICHEIRO [--relatorio]: the kiosk's logo, or the reports' one.
int LogoAdmin(const QStringList& p_Argumentos, QTextStream& saida);
// group LOCAL add "Título" [--ordem N] [--cor COR] | list | set CHAVE CAMPO=VALOR...
int GrupoAdmin(const QStringList& p_Argumentos, QTextStream& saida);
// service LOCAL add SIGLA "Título" GRUPO [--ordem N] [--cor-botao C] [--cor-fonte C] [--tamanho-fonte N]
// | list | set SIGLA CAMPO=VALOR...
int ServicoAdmin(const QStringList& p_Argumentos, QTextStream& saida);
// admin-user LOCAL LOGIN "Nome": an administrator (created, or the existing login made one); the
// password is read from standard input.
int AdministradorAdmin(const QStringList& p_Argumentos, QTextStream& saida);
// export LOCAL FICHEIRO.json / import LOCAL FICHEIRO.json [--dry-run]
int ExportaAdmin(const QStringList& p_Argumentos, QTextStream& saida);
int ImportaAdmin(const QStringList& p_Argumentos, QTextStream& saida);
