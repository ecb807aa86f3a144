#pragma once

// Shared by the implementation files of this folder only; not part of the layer's interface.

#include "ErroFirebird.h"

#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>
#include <utility>
#include <vector>

namespace FbInterno {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// A status object of the OO API. Falhou() after a call; Erro() builds the exception.
class TStatus final {
public:
    TStatus();
    ~TStatus();
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool Falhou() const;
    EFirebird Erro(bool anexando = false);
    // Throws when the last call failed.
    void Verifica(bool anexando = false);

private:
    Firebird::CheckStatusWrapper m_wrapper;
};

// Owns one reference of an OO API interface: released when the holder goes (after free(),
// close() or detach() succeeded the interface is gone, so call Solta() then).
template <class T> class TRef final {
public:
    explicit TRef(T* p = nullptr) : m_p(p) {}
    ~TRef() { Libera(); }
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    void Solta() { m_p = nullptr; }
    void Troca(T* p) {
        Libera();
        m_p = p;
    }
    void Libera() {
        if (m_p)
            m_p->release();
        m_p = nullptr;
    }

private:
    T* m_p;
};

// Statements prepared once and run again by their text: the queries of an attachment's read-only
// transaction, where the same reads come back on every ticket. A few are kept, the least recently
// used leaves first. A statement that failed is not kept.
class TComandosPreparados final {
public:
    TComandosPreparados() = default;
    ~TComandosPreparados();
    TComandosPreparados(const TComandosPreparados&) = delete;
    TComandosPreparados& operator=(const TComandosPreparados&) = delete;

    // The statement prepared for this text, or null.
    Firebird::IStatement* Obtem(const QByteArray& sql);
    // Keeps a statement that has just run (takes it over).
    void Guarda(const QByteArray& sql, Firebird::IStatement* comando);
    void Esquece(const QByteArray& sql);
    // Frees them all on the server; with `ligacaoPerdida` only lets go of them here.
    void Libera(bool ligacaoPerdida = false);

private:
    static constexpr size_t kMaximo = 8;
    std::vector<std::pair<QByteArray, Firebird::IStatement*>> m_comandos; // oldest use first
};

// Character sets the layer converts itself.
enum class TCodificacao { Latin1, Utf8 };

struct TCharset {
    QString nome;    // as given to the engine
    unsigned id = 0; // engine's character set id
    TCodificacao codificacao = TCodificacao::Latin1;
};

// The connection character set by name; throws EFirebird for one the layer cannot convert.
TCharset CharsetConexao(const QString& nome);

// Program text to the connection's bytes; a character the set cannot hold raises EFirebird
// naming it, before anything is sent.
QByteArray Codifica(const QString& texto, const TCharset& charset);

// Bytes of a column or blob in the engine's character set `id` back to text.
QString Decodifica(const char* dados, qsizetype tamanho, unsigned id);

// Largest number of bytes one character takes in character set `id`.
unsigned BytesPorCaractere(unsigned id);

} // namespace FbInterno
