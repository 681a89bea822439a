#pragma once
#include "movements/rules/StockBalanceCheck.h"

/// The maintenance check of the kept fee states (calc/rules/FeeState.h): every kept state counted again
/// from the ledger and compared byte for byte, and its tag with the recount's (a state without one, of a
/// build before the tags, is compared by its bytes alone); a state of a goods the register no longer
/// holds differs too. The states are read a part of `goodsPerPart` goods of the register at a time and no lock is held
/// between the reads, so that other PCs' saves go through during the check; a goods that differs is
/// compared once more inside a write transaction (no save can come between its reads there) before it is
/// told. With rebuild, when any differs, every kept state is made anew from the ledger (those of goods
/// the register no longer holds dropped), in write transactions of a few hundred goods each whose reads
/// run inside them, and compared again. Shows nothing; never throws: a failure, memory running out included, is the
/// result's failure.
StockBalanceCheckResult CheckFeeStates(bool rebuild, int goodsPerPart = kCheckGoodsPerPart);
