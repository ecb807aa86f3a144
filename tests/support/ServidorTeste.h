#pragma once

#include "data/firebird/Anexo.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <gtest/gtest.h>
#include <memory>

class ProxyTcp;

// A test on a server copy of the demo office (several programs or attachments at once): the
// database, a program folder of the test's own, captured messages and an attachment of the test's
// own for fixtures and checks. Skipped where no server is configured.
class TesteNoServidor : public ::testing::Test {
protected:
    void SetUp() override;

    // The database's location through a relay of this machine (which the test can cut).
    QString PelaPonte(const ProxyTcp& ponte) const;
    // The first column of the first row, as text.
    QString Valor(const QString& sql) const;

    BancoServidorTeste banco;
    PastaProgramaTeste pasta;
    CapturaMensagens mensagens;
    std::unique_ptr<TAnexo> direto;
};
