/*
 * Implements a transaction object that adds itself to its attachment's list on construction,
 * starts an engine transaction with one of two parameter blocks chosen by access mode, and removes
 * itself from that list when destroyed. A non-null m_tra is the only marker of an active
 * transaction, so every path that ends the engine transaction sets it back to null. Commit and
 * rollback run under the attachment's ComPrazo and report failures to it through Falhou. A lost
 * connection ends the transaction locally instead of leaving it open. Executa and Consulta both go
 * through ExecutaSql; only Consulta passes a destination data set.
 */
#include "Transacao.h"

#include "Anexo.h"
#include "Interno.h"

#include <algorithm>
#include <ibase.h>

using namespace FbInterno;

namespace {

// Read committed, record version, wait on locks; read-write or read-only.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
const unsigned char kTpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};

} // namespace

TTransacao::TTransacao(TAnexo& anexo, TAcessoTransacao acesso) : m_anexo(&anexo), m_acesso(acesso) {
    // Registration comes before Inicia, so a failed start must undo it in the catch below.
    m_anexo->m_transacoes.push_back(this);
    try {
        Inicia();
    } catch (...) {
        Desregistra(); // no destructor runs after a throwing constructor
        throw;
    }
}

TTransacao::~TTransacao() {
    // A destructor must not throw: any exception from Rollback is swallowed here, and Termina
    // releases whatever handle is left.
    try {
        if (Ativa())
            Rollback();
    } catch (...) {
        Termina();
    }
    Desregistra();
}

void TTransacao::Desregistra() {
    if (m_anexo) {
        auto& lista = m_anexo->m_transacoes;
        lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
    }
    // With m_anexo null, AnexoAtivo throws and Commit and Rollback skip Falhou, so a transaction
    // that outlives its attachment never dereferences it.
    m_anexo = nullptr;
}

TAnexo& TTransacao::AnexoAtivo() {
    if (!m_anexo || !m_anexo->Interface())
        throw EFirebird(QStringLiteral("A conexão desta transação foi fechada."));
    return *m_anexo;
}

void TTransacao::Inicia() {
    if (Ativa())
        throw EFirebird(QStringLiteral("A transação já está ativa."));
    TAnexo& anexo = AnexoAtivo();
    TStatus status;
    try {
        anexo.ComPrazo([&] {
            if (m_acesso == TAcessoTransacao::SomenteLeitura)
                m_tra = anexo.Interface()->startTransaction(&status, sizeof kTpbLeitura, kTpbLeitura);
            else
                m_tra = anexo.Interface()->startTransaction(&status, sizeof kTpb, kTpb);
            anexo.Verifica(status);
        });
    } catch (EFirebird& erro) {
        erro.MarcaSemEfeito(); // nothing was started, so nothing was done
        throw;
    }
}

void TTransacao::MarcaSeSomenteLeitura(EFirebird& erro) const {
    if (m_acesso == TAcessoTransacao::SomenteLeitura)
        erro.MarcaSemEfeito();
}

void TTransacao::Termina() {
    if (m_tra)
        m_tra->release();
    m_tra = nullptr;
}

void TTransacao::Commit() {
    if (!Ativa())
        throw EFirebird(QStringLiteral("Nenhuma transação ativa para confirmar."));
    try {
        AnexoAtivo().ComPrazo([this] {
            TStatus status;
            m_tra->commit(&status);
            if (status.Falhou())
                throw status.Erro();
        });
    } catch (EFirebird& erro) {
        // A failed commit leaves the transaction open for a rollback, unless the link is gone.
        MarcaSeSomenteLeitura(erro);
        if (m_anexo)
            m_anexo->Falhou(erro);
        // Only a lost connection discards the handle; after any other failure m_tra stays set, so
        // the caller can still call Rollback.
        if (erro.Classe() == ClasseErroFirebird::Perdida)
            Termina();
        throw;
    }
    m_tra = nullptr; // commit() released it
}

void TTransacao::Rollback() {
    if (!Ativa())
        return;
    try {
        const auto desfaz = [this] {
            TStatus status;
            m_tra->rollback(&status);
            if (status.Falhou())
                throw status.Erro();
        };
        // When the attachment is gone or has no interface, the rollback runs directly, without
        // ComPrazo.
        if (m_anexo && m_anexo->Interface())
            m_anexo->ComPrazo(desfaz);
        else
            desfaz();
    } catch (const EFirebird& erro) {
        Termina();
        if (m_anexo)
            m_anexo->Falhou(erro);
        // The handle is already released at this point, so the transaction is inactive whether or
        // not the error propagates; only a lost connection is swallowed.
        if (erro.Classe() != ClasseErroFirebird::Perdida)
            throw;
        return;
    }
    m_tra = nullptr; // rollback() released it
}

qint64 TTransacao::Executa(const QString& sql, const QVariantList& parametros) {
    return ExecutaSql(sql, parametros, nullptr);
}

TDataSet TTransacao::Consulta(const QString& sql, const QVariantList& parametros) {
    TDataSet dados;
    ExecutaSql(sql, parametros, &dados);
    return dados;
}
