#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One kiosk per desktop: a lock file named after the display (or session) the process runs on.
class TInstanciaUnica final {
public:
    explicit TInstanciaUnica(const QString& programa);
    ~TInstanciaUnica();
    TInstanciaUnica(const TInstanciaUnica&) = delete;
    TInstanciaUnica& operator=(const TInstanciaUnica&) = delete;

    // True when no other instance holds this desktop; the lock is then held until destruction.
    bool Adquire();
    QString CaminhoTrava() const;

    static QString NomeDesktop();
    // The lock file this process holds, empty when it holds none: a program that replaces itself
    // checks that its new version takes the same lock.
    static QString CaminhoTravaAtual();

private:
    QString m_programa;
    std::unique_ptr<QLockFile> m_trava;
};
