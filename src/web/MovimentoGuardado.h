#pragma once

#include "web/FigurasAtendimento.h"

#include <QDate>
#include <map>
#include <mutex>
#include <vector>

class TAnexo;

// The tickets of an office's closed days, kept between reports so that a long period reads only
// what changed. A day is kept from two days before the server's today on (a change written before
// midnight and committed just after cannot reach it then) and only while the database's count of
// marks for it (ATEND_DIA_ALTERADO, one per transaction that changed the day's tickets or calls)
// is the one counted before the day was read. Safe to use from several threads.
class TMovimentoGuardado final {
public:
    // The tickets of `de`..`ate` (a day's tickets together, days in order), as LeMovimento reads them.
    std::vector<TSenhaMovimento> Le(TAnexo& anexo, const QDate& de, const QDate& ate);
    // Reads and keeps the closed days of the last `dias` days (a report of them then reads none).
    void GuardaUltimosDias(TAnexo& anexo, int dias);
    int DiasGuardados() const;

private:
    struct TDia {
        qint64 marcas = 0;
        std::vector<TSenhaMovimento> senhas;
    };
    // A year and some: a year's report stays whole, older days give way.
    static constexpr size_t kMaximoDias = 400;

    std::vector<TSenhaMovimento> Le(TAnexo& anexo, const QDate& de, const QDate& ate, const QDate& hoje);

    mutable std::mutex m_mutex;
    std::map<QDate, TDia> m_dias;
};
