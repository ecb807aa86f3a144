/*
 * Gives each test a private copy of the template database named by QIR_BANCO_MODELO. BancoTeste
 * copies it into the test's program folder and writes a client INI pointing at it.
 * BancoServidorTeste copies it into a server folder and builds a host:path location for it.
 * Executa, Valor and InsereSenha each open a fresh TAnexo on the copy, apart from the connections
 * that ConectaComoQuiosque brings up through TProgramaDados. Destructors release those connections
 * and then empty the global attachment pool.
 */
#include "support/BancoTeste.h"

#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/ProgramaDados.h"
#include "tools/AdminBanco.h"

#include <QFile>
#include <QUuid>
#include <stdexcept>

namespace {
QString Modelo() {
    // Throws when the variable is unset or names no file, so a test run outside the fixture fails
    // in its constructor instead of working without a database.
    const QString modelo = qEnvironmentVariable("QIR_BANCO_MODELO");
    if (modelo.isEmpty() || !QFile::exists(modelo))
        throw std::runtime_error(
            "template database missing: run the tests through ctest (fixture PreparaBancoModelo)");
    return modelo;
}

TParametrosConexao Parametros(const QString& local) {
    return TAdminBanco::ParametrosDoLocal(local);
}
} // namespace

BancoTeste::BancoTeste() {
    // QFile::copy does not overwrite, so this fails if the folder already holds a QIR.FDB.
    if (!QFile::copy(Modelo(), CaminhoBanco()))
        throw std::runtime_error("cannot copy the template database");
    // Owner read and write are set on the copy so it can be opened for writing, whatever mode the
    // template has.
    QFile(CaminhoBanco()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // SERVIDOR is left empty and BANCO holds the copy's full path.
    pasta.EscreveArquivo(QStringLiteral("KORVA_CLIENTE.INI"),
                         QStringLiteral("[GERAL]\nLOG_ATIVO=S\n\n[CLIENTE]\nSERVIDOR=\nBANCO=%1\n")
                             .arg(CaminhoBanco())
                             .toUtf8());
}

BancoTeste::~BancoTeste() {
    // The data modules go first, so their attachments are released before the pool is emptied.
    m_modulos.reset();
    TPoolAnexos::Global().Esvazia();
}

QString BancoTeste::CaminhoBanco() const {
    return pasta.Caminho(QStringLiteral("QIR.FDB"));
}

void BancoTeste::ConectaComoQuiosque() {
    m_modulos = std::make_unique<TProgramaDados>(QStringLiteral("CARREGAR"), QStringLiteral("KORVA QIR"));
    if (!m_modulos->Conectado())
        throw std::runtime_error("test database did not open");
}

void BancoTeste::Executa(const QString& sql) const {
    // Each call attaches anew with the parameters TAdminBanco derives from the file path, and the
    // attachment ends with the temporary.
    TAnexo(Parametros(CaminhoBanco())).Executa(sql);
}

QString BancoTeste::Valor(const QString& sql) const {
    TDataSet dados = TAnexo(Parametros(CaminhoBanco())).Consulta(sql);
    // No rows gives a null QString, so a test cannot tell an empty result from an empty first
    // field.
    return dados.IsEmpty() ? QString() : dados.Fields(0).AsString();
}

void BancoTeste::InsereSenha(int id, const QString& sigla, int numero, int preferencial,
                             const QString& status, const QString& terminal, const QString& dia) const {
    // `dia` and `terminal` are spliced in as SQL text, and the other values are bound in
    // placeholder order: id, sigla, numero, status, preferencial. For example, InsereSenha(7, "N",
    // 3, 0) stores DATA_SENHA = CURRENT_DATE, STATUS 'A', ID_ATEND_TERM NULL and PRESENCIAL 'S'.
    TAnexo(Parametros(CaminhoBanco()))
        .Executa(QStringLiteral(
                     "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, "
                     "STATUS, PREFERENCIAL, PRESENCIAL, ID_ATEND_TERM) VALUES (?, ?, ?, %1, ?, ?, 'S', %2)")
                     .arg(dia, terminal),
                 {id, sigla, numero, status, preferencial});
}

BancoServidorTeste::BancoServidorTeste() {
    const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
    const QString pasta = qEnvironmentVariable("QIR_FB_SERVER_DIR");
    // Without both variables the object stays empty: Disponivel is false and the destructor does
    // nothing.
    if (servidor.isEmpty() || pasta.isEmpty())
        return;
    // A UUID in the name keeps tests that share the server folder from clashing.
    m_arquivo = pasta + QStringLiteral("/teste-") + QUuid::createUuid().toString(QUuid::Id128) +
                QStringLiteral(".fdb");
    if (!QFile::copy(Modelo(), m_arquivo))
        throw std::runtime_error("cannot copy the template database to the server folder");
    // Group and others also get read and write, so a server running under another account can open
    // the file.
    QFile(m_arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    // For example, "host:/srv/fb/teste-<id>.fdb".
    m_local = servidor + u':' + m_arquivo;
}

BancoServidorTeste::~BancoServidorTeste() {
    if (m_arquivo.isEmpty())
        return;
    // The pool is emptied before the file is removed.
    TPoolAnexos::Global().Esvazia();
    QFile::remove(m_arquivo);
}
