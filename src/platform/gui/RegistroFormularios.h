#pragma once

#include <QString>
#include <functional>

class QWidget;

// Windows that common code opens without depending on their modules are registered under their
// class names and created by name. Registering a name again replaces the factory (tests register
// stand-ins that way); the returned handle restores what was there before.
class RegistroFormularios final {
public:
    using Fabrica = std::function<QWidget*(QWidget* dono)>;

    static void Registra(const QString& nomeClasse, Fabrica fabrica);
    static void Remove(const QString& nomeClasse);
    static bool Registrado(const QString& nomeClasse);
    // Raises Exception ("Class X not found") for an unknown name, as the platform does.
    static QWidget* Cria(const QString& nomeClasse, QWidget* dono = nullptr);
};

// Registers a class for the lifetime of a static object (module load to exit).
struct RegistroAutomatico final {
    RegistroAutomatico(const QString& nomeClasse, RegistroFormularios::Fabrica fabrica);
    ~RegistroAutomatico();
    QString nome;
};
