#pragma once
#include <QString>

/// The movement kinds, the values of `product_move.pmove_check`.
namespace MovementKind {
/// Stock-in: goods enter a place from outside the ledger, from (1, 1).
inline const QString kIn = QStringLiteral("입고");
/// Purchase: a stock-in with a purchase price.
inline const QString kPurchase = QStringLiteral("매입");
/// Stock-out: goods leave a place to outside the ledger, to (1, 1).
inline const QString kOut = QStringLiteral("출고");
/// Sale: a stock-out with a sale price.
inline const QString kSale = QStringLiteral("매출");
/// Voucher item: goods sent from one place to another on a voucher (`billm_code`).
inline const QString kVoucher = QStringLiteral("전표");
}  // namespace MovementKind
