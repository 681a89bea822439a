#pragma once
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "calc/rows/SettlementGoods.h"
#include "calc/rows/SettlementParams.h"
#include "db/EngineTotal.h"
#include "db/QueryRow.h"
#include "db/TableDef.h"

/// One group of deliveries into the settled location: moves that agree in their goods, kind, source,
/// fee terms and dates, with their counts summed, and their goods' columns.
struct DeliveryRecord : SettlementGoods {
    qint64 prod_code = 0;
    /// "입고", "매입" or "전표".
    QString pmove_check;
    double inCount = 0;
    double inQuality = 0;
    double outCount = 0;
    double outQuality = 0;
    double pmove_price_day = 0;
    double pmove_price_month = 0;
    QString pmove_price_md;
    QString pmove_date_in;
    QString pmove_date_end;
};

/// One group of moves out of the settled location ("출고", "매출" and "전표") that agree in goods, kind,
/// fees, basis, date and fee end, with their leaving counts summed. A sale closes no batch: its
/// quantity is 0, but it is a record of its own all the same (the step's progress counts it).
struct DepartureRecord {
    qint64 prod_code = 0;
    /// Leaving count plus leaving second count.
    double quantity = 0;
    /// The move's `pmove_date_in` ("" when it has none).
    QString pmove_date_in;
};

/// One movement as the settlement reads it: the columns its two reads group, sum and report, as the
/// engine would take them (counts for its sums, texts as their bytes).
struct SettlementMove {
    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    /// "입고", "매입", "전표", "출고" or "매출".
    enum class Kind : quint8 { In, Purchase, Voucher, Out, Sale } kind = Kind::In;
    qint64 outSite = 0;
    qint64 outClient = 0;
    qint64 inSite = 0;
    qint64 inClient = 0;
    EngineNumber inCount, inQuality, outCount, outQuality;
    /// The prices as the reads group and report them (a null price 0).
    double priceDay = 0;
    double priceMonth = 0;
    /// Positions of the fee basis, the date and the fee end date (a null text "") in the texts of the read.
    quint32 priceMd = 0;
    quint32 dateIn = 0;
    quint32 dateEnd = 0;
    /// The date is null (the location's indexes order a null date before an empty one).
    bool dateNull = false;
};

/// Movements read for settlements.
struct SettlementMoves {
    std::vector<SettlementMove> moves;
    /// The distinct texts of the moves, as QString and as the engine's bytes.
    std::vector<QString> texts;
    std::vector<QByteArray> utf8;
    /// False when a value of a number or place column is held as a text or a blob, which a read of its
    /// own orders and groups as the engine does but these moves cannot.
    bool plain = true;
};

/// Goods rows by code (the register's, or those of a read's movements), their texts kept as the engine's
/// bytes in one block until a settlement reports them.
class SettlementGoodsList {
public:
    qsizetype size() const { return qsizetype(m_codes.size()); }
    /// The position of a goods code, -1 for a code the list does not hold.
    qsizetype find(qint64 code) const { return m_index.value(code, -1); }
    /// Whether the goods at a position has the class (compared as bytes; a goods without a class has
    /// none) and the print mark "표시".
    bool hasClass(qsizetype index, const QList<QByteArray>& classes) const;
    bool printed(qsizetype index) const;
    /// The goods' reported columns.
    SettlementGoods columns(qsizetype index) const;
    /// Adds the goods of a row whose columns from `first` on are its check-one mark, code, class, name,
    /// standard, vehicle number and print mark, unless the list holds it.
    void add(qint64 code, const QueryRow& row, int first);

private:
    enum Text { CheckOne, ProdCode, ClassName, Name, Stand, CarNumber, CheckPrint, kTexts };
    QByteArrayView text(qsizetype index, Text t) const;
    std::vector<qint64> m_codes;
    QHash<qint64, qsizetype> m_index;
    /// Per goods, where each of its texts ends in m_bytes (it begins where the one before ends).
    std::vector<std::array<quint32, kTexts>> m_ends;
    std::vector<char> m_classNull;
    QByteArray m_bytes;
};

/// Moves and their goods grouped into the records of a location as the engine's grouped reads of the
/// ledger give them: the same groups, in the same order (ties too), their counts summed as the engine
/// sums them, in its order.
class SettlementGroups {
public:
    SettlementMoves moves;
    SettlementGoodsList goods;

    /// Ranks the texts of the moves; call once they are read.
    void rankTexts();
    /// The records of the moves at the given positions (the location's moves into it, or out of it)
    /// that the params take, as deliveries and departures give them. The moves must be plain.
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params, std::vector<quint32> arrivals);
    std::vector<DepartureRecord> departures(const SettlementParams& params, std::vector<quint32> departures);

private:
    qsizetype goodsTaken(qint64 code, const SettlementParams& params, const QList<QByteArray>& classes) const;
    const SettlementGoods& columns(qsizetype goods);
    /// Orders moves as the engine adds a group's counts: a null date before an empty one, then by key.
    void inEngineOrder(std::vector<quint32>& positions) const;
    std::vector<quint32> m_rank;
    std::vector<std::optional<SettlementGoods>> m_columns;
};

/// The earliest date a statement's window takes (its month's or year's key), "" for the settlement
/// summary's window, which has no lower bound.
QString SettlementWindowKey(const SettlementParams& params);

/// Where the settlement reads the ledger. The program reads the database (SettlementRepo); a test may
/// stand a failing source in front of it.
class SettlementSource {
public:
    virtual ~SettlementSource() = default;
    /// The deliveries into the location in the params' window and filters, ordered by goods key, then
    /// date. Throws AppError when the read fails.
    virtual std::vector<DeliveryRecord> deliveries(const SettlementParams& params) = 0;
    /// The moves out of the location dated up to the month's last day (an empty date included), in the
    /// params' goods filters, ordered by goods key, date, kind, fees, basis and fee end. A statement's
    /// window begins at its first month or year: a move out dated before every delivery of the window
    /// closes no batch of it (an undated one is read all the same where it closes a batch at its start).
    /// Throws AppError when the read fails.
    virtual std::vector<DepartureRecord> departures(const SettlementParams& params) = 0;
};

/// How SettlementRepo::readDatedMoves reads.
struct DatedMovesRead {
    /// In statements that each stop once they have read rows for DBReadRuns::stepMs(), each going on after the last
    /// move (date and key) the one before read: no statement holds the file long, and each sees the state
    /// at its start.
    bool stepped = false;
    /// Only the moves of this goods, through the goods' own index.
    std::optional<qint64> onlyGoods;
};

/// The settlement's reads of the movement ledger `product_move` joined with the goods register
/// `product`. Row 1 of either table never takes part. Failures throw DBQueryError and show nothing
/// (the repository convention of db/modMDB_Func.h). Each read seeks the location's moves through the
/// ledger's location indexes and groups them (SettlementGroups), so its cost follows the location's
/// moves, not the ledger's size.
class SettlementRepo : public SettlementSource {
public:
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override;
    std::vector<DepartureRecord> departures(const SettlementParams& params) override;

    /// The engine's grouped reads of the same records: the reads themselves where a value of a number
    /// or place column is held as a text (which the grouping in the program does not order as the
    /// engine does), and the statements for the benchmark's query plans.
    static std::vector<DeliveryRecord> groupedDeliveries(const SettlementParams& params);
    static std::vector<DepartureRecord> groupedDepartures(const SettlementParams& params);
    static BoundStatement deliveriesStatement(const SettlementParams& params);
    static BoundStatement departuresStatement(const SettlementParams& params);

    /// Every stock-in, purchase, voucher item and stock-out (row 1 and the built-in goods left out) dated
    /// from `from` to before `before` (both "yyyy-mm-dd" or shorter prefixes of digits and dashes, dates
    /// compared as their bytes), whatever its places, through the date index, added to `into` (its texts
    /// entered in its lists).
    static void readDatedMoves(SettlementMoves& into, const QString& from, const QString& before, const DatedMovesRead& how = {});
    /// The goods of the register (the built-in row left out).
    static void readRegisterGoods(SettlementGoodsList& into);
};
