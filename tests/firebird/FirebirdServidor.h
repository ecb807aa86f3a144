#pragma once

#include "data/firebird/Anexo.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// A database of the test's own on the Firebird server (a table T with one row), dropped at the end.
// Skips the test when no server is configured.
class FirebirdServidor : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The server's port, from QIR_FB_SERVER ("host/port"; 3050 when absent).
    int PortaDoServidor() const;
    static qint64 IdDe(TAnexo& anexo);
    // Kills an attachment from the server side.
    void Derruba(qint64 id);

    QString m_servidor;
    QString m_local;
    TParametrosConexao m_sysdba;
    std::unique_ptr<TAnexo> m_banco; // SYSDBA's own attachment
};
