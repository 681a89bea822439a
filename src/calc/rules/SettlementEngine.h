#pragma once
#include <optional>
#include <vector>

#include "calc/repo/SettlementRepo.h"
#include "calc/rows/SettlementParams.h"
#include "calc/rows/SettlementRow.h"
#include "core/AppError.h"

/// The usage-fee settlement of one stock location for one month, in three steps over one list of
/// batches that the caller has emptied: FillShipmentRows, AllocateReturns, CalcUsageFees, in this
/// order, each once. The list stays ordered by goods key and, within one goods, by start date.
///
/// The two reading steps throw the source's AppError and then leave the list exactly as they found
/// it. RunSettlement runs the three and keeps the failure contract of the calculators
/// (calc/rules/CalcBasics.h): on a failure it hands out no rows.

/// The delivered quantity of a delivery record at the params' location: a stock-in its arriving counts;
/// a voucher item its arriving counts when the location is the depot pairing (2, 7), where the voucher
/// entry fills them, and its leaving counts everywhere else; a purchase 0.
double DeliveredQuantity(const DeliveryRecord& record, StockLocation location);

/// Appends a batch for each delivery record, or adds the record's quantity to the last batch when that
/// one is of the same goods with equal day and month prices, fee basis, start date and fee end date.
void FillShipmentRows(const SettlementParams& params, std::vector<SettlementRow>& rows, SettlementSource& source);

/// Closes batches by the moves out of the location, first in, first out per goods: a move closes open
/// batches whose start is on or before its date, splitting the last one it reaches when it takes only
/// part of it (the open rest follows right after); what is left of a move is dropped. Closed batches
/// that the params' drop test finds outside the month leave the list.
void AllocateReturns(const SettlementParams& params, std::vector<SettlementRow>& rows, SettlementSource& source);

/// Days of use and fee of every batch for the params' month. Days count from the later of the start
/// date and the month's first day (a month never charges days of an earlier month again) to the
/// earliest of the return date, the fee end date and the month's last day; the whole month counts 30,
/// any other span its calendar days, at most 30 and at least 0. Fee: 0 when the batch ended before the
/// month or has no basis or "미적용"; "월당" the month price × quantity from 5 days on, else 0;
/// "일당" day price × days × quantity; any other basis leaves the fee empty.
void CalcUsageFees(const SettlementParams& params, std::vector<SettlementRow>& rows);

/// The outcome of one settlement run.
struct SettlementRun {
    /// The batches in the engine's order; empty after a failure.
    std::vector<SettlementRow> rows;
    /// The failure of the run, when a read failed.
    std::optional<AppError> failure;
    bool ok() const { return !failure.has_value(); }
};

/// The three steps over an empty list. A failing read stops the run and drops every row.
SettlementRun RunSettlement(const SettlementParams& params, SettlementSource& source);
/// The same over the database.
SettlementRun RunSettlement(const SettlementParams& params);
