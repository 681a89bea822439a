#pragma once
#include <QHash>
#include <memory>
#include <optional>
#include <vector>

#include "calc/repo/SettlementRepo.h"

/// One read of the movements of a month (or of the year to it) shared by the usage-fee statements of
/// every location of one report run: the statements' settlements (calc/rules/SettlementEngine.h) take
/// their deliveries and moves out from it instead of reading the ledger twice per location. The first
/// read loads the period's movements and the goods once, through the date index; every location's
/// records are then grouped, summed and ordered from them exactly as the ledger's own grouped reads
/// give them (the same groups, the sums added as the engine adds them in the same order, ties in the
/// engine's order). A move out dated before every delivery of a statement's window closes nothing, so
/// the window's movements are all a statement needs. Where the loaded values are not plain numbers and texts (a text
/// in a number column), every read goes to the ledger instead, with the same result.
class SharedSettlementMoves final : public SettlementSource {
public:
    /// The statements of the month, and with yearToMonth also the cumulative ones (January to the
    /// month).
    SharedSettlementMoves(int year, int month, bool yearToMonth);

    /// True for a statement's settlement (calc/rows/SettlementParams.h) of this read's month, of the
    /// year to it when the read covers the year.
    bool serves(const SettlementParams& params) const;
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override;
    std::vector<DepartureRecord> departures(const SettlementParams& params) override;

    /// How many times the period was read (0 or 1).
    int reads() const { return m_reads; }
    /// Whether the statements this serves read nothing more from the database once the period is read
    /// (the values read are plain); throws the read's failure.
    bool readsAll();

    /// In the runs of a report that reads one state (DBReadOneState) the moves a run read are kept for the
    /// next, taken back here.
    ~SharedSettlementMoves() override;

private:
    struct Kept;
    void load();
    void readMoves(const QString& from, const QString& before);
    static std::vector<quint32> at(const QHash<QPair<qint64, qint64>, std::vector<quint32>>& index, StockLocation place);

    Calc::MonthWindow m_month;
    bool m_yearToMonth = false;
    int m_reads = 0;
    std::optional<AppError> m_failure;
    SettlementGroups m_groups;
    /// The moves into and out of each place.
    QHash<QPair<qint64, qint64>, std::vector<quint32>> m_arrivals;
    QHash<QPair<qint64, qint64>, std::vector<quint32>> m_departures;
    SettlementRepo m_ledger;
    /// What the runs keep of the moves, while this run has them.
    std::shared_ptr<Kept> m_kept;
    /// The moves are what the kept stamps say they are (all of them read, or the changed goods left out
    /// before they are read again), to be kept when this run is over.
    bool m_keepable = false;
};
