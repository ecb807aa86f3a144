#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class QHttpServerRequest;

// A posted form of the set-up pages: "application/x-www-form-urlencoded" or, for the pages that
// upload a picture or an archive, "multipart/form-data". A name may come several times (the
// service types a terminal calls).
struct TArquivoEnviado {
    QString nome; // as the browser names it; only shown, never used as a path
    QByteArray conteudo;
};

class TFormularioAdmin final {
public:
    static constexpr int kMaximoPartes = 200;
    static constexpr int kTamanhoMaximoCampo = 4000;

    // The form in the request's body; none when the body is not a well-formed form of either kind.
    static std::optional<TFormularioAdmin> Le(const QHttpServerRequest& request);
    // The same from a body and its Content-Type (what Le reads).
    static std::optional<TFormularioAdmin> DoCorpo(const QByteArray& tipo, const QByteArray& corpo);

    // The first value of `nome`, trimmed; empty when absent.
    QString Campo(const QString& nome) const;
    // Every value of `nome`, in the order posted.
    QStringList Campos(const QString& nome) const { return m_campos.value(nome); }
    bool Tem(const QString& nome) const { return m_campos.contains(nome); }
    // The file of an upload field; none when the field is absent or was left empty.
    const TArquivoEnviado* Arquivo(const QString& nome) const;

private:
    void Adiciona(const QString& nome, const QString& valor);

    QHash<QString, QStringList> m_campos;
    QHash<QString, TArquivoEnviado> m_arquivos;
};
