#pragma once

#include "support/BancoTeste.h"
#include "support/MaquinaTeste.h"
#include "support/TelaVirtual.h"
#include "update/ZipTeste.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

QByteArray Conteudo(const QString& caminho);

// The built kiosk installed in a program folder of a scratch folder, on a copy of the demo database
// on the test server, to run under a virtual display as an office runs it. Skipped where the test
// server is not set.
class AtualizacaoPontaAPonta : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends the update helpers still running for this folder.
    void TearDown() override;

    // Registers `versao` of the kiosk with qir-admin, its archive holding `entradas`; an archive that
    // qir-admin would refuse (`conferido` false) goes straight into the database.
    void RegistraVersao(const QString& versao, const std::vector<EntradaZip>& entradas, bool conferido = true);
    // The kiosk's environment: the virtual display, a temporary folder of its own, so that its
    // single-instance lock is this test's alone, and the update's waits made short through their
    // settings (the window's own tests check the defaults).
    QProcessEnvironment Ambiente() const;
    // Those waits, in seconds.
    static constexpr double kAvisoS = 0.5;     // the notice before the window (5 by default)
    static constexpr double kInicioS = 0.5;    // the window's wait before it starts (15)
    static constexpr double kConcluidaS = 0.3; // the final message (3)
    static constexpr double kFalhaS = 1.5;     // the failure state (20)
    static constexpr double kTravaS = 4;       // the helper's bounds (30)
    // Starts the folder's program as `processo`; its output goes to quiosque.txt of the scratch folder.
    void Inicia(QProcess& processo, const QProcessEnvironment& ambiente) const;
    // The update helpers running for this folder.
    QList<qint64> Ajudantes() const;
    QString Log() const;   // today's log of the program folder
    QString Saida() const; // what the kiosks printed
    QString Base(const QString& relativo) const { return m_base.filePath(relativo); }

    // The program folder's name inside the scratch folder; set before SetUp.
    QString nomePasta = QStringLiteral("Pasta do Quiosque");
    QString pasta;       // ends in "/"
    QByteArray quiosque; // the installed kiosk's bytes
    std::unique_ptr<BancoServidorTeste> servidor;
    std::unique_ptr<MaquinaTeste> maquina; // the kiosk's own database user and role
    std::unique_ptr<TelaVirtual> tela;

private:
    QTemporaryDir m_base;
};
