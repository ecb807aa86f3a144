#pragma once

#include "platform/report/Relatorio.h"
#include "support/Suporte.h"

#include <QByteArray>
#include <QRectF>
#include <QStringList>
#include <gtest/gtest.h>

// The default ticket's paper as page attributes: 80 x 65 mm with its margins.
QString PapelDoTicket();

// A template whose report page holds `conteudo` from line 4 on.
QByteArray Fr3(const QString& conteudo, const QString& atributosRelatorio = QString(),
               const QString& atributosPagina = PapelDoTicket());

void EsperaCaixa(const QRectF& real, const QRectF& esperada, const char* nome);

// A report engine with its warnings collected, and a folder for templates and output.
class Relatorio : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Grava(const QByteArray& xml, const QString& nome = QStringLiteral("modelo.fr3"));
    void Carrega(const QByteArray& xml);

    PastaProgramaTeste pasta;
    TfrxReport relatorio;
    QStringList avisos;
};
