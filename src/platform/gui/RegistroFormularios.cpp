/*
 * Keeps a process-wide table from class name to factory. Cria looks a name up and calls its
 * factory with the owner it was given.
 */
#include "RegistroFormularios.h"

#include "platform/Excecoes.h"

#include <map>

namespace {
// A function-local static, so the table exists before the constructor of any static
// RegistroAutomatico in another translation unit uses it.
std::map<QString, RegistroFormularios::Fabrica>& Tabela() {
    static std::map<QString, RegistroFormularios::Fabrica> tabela;
    return tabela;
}
} // namespace

void RegistroFormularios::Registra(const QString& nomeClasse, Fabrica fabrica) {
    // operator[] inserts or overwrites, so the last registration of a name wins.
    Tabela()[nomeClasse] = std::move(fabrica);
}

void RegistroFormularios::Remove(const QString& nomeClasse) {
    Tabela().erase(nomeClasse);
}

bool RegistroFormularios::Registrado(const QString& nomeClasse) {
    return Tabela().contains(nomeClasse);
}

QWidget* RegistroFormularios::Cria(const QString& nomeClasse, QWidget* dono) {
    const auto it = Tabela().find(nomeClasse);
    if (it == Tabela().end())
        throw Exception(QStringLiteral("Class %1 not found").arg(nomeClasse));
    return it->second(dono);
}

RegistroAutomatico::RegistroAutomatico(const QString& nomeClasse, RegistroFormularios::Fabrica fabrica)
    : nome(nomeClasse) {
    RegistroFormularios::Registra(nomeClasse, std::move(fabrica));
}

RegistroAutomatico::~RegistroAutomatico() {
    // The destructor erases the name whatever factory is registered under it at that time.
    RegistroFormularios::Remove(nome);
}
