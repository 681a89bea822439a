#pragma once

/// The statements that turn a database file made by this build into one as the previous version of the
/// program left it (schema version 3): the ledger's indexes of locations with their four terms (the
/// location, kind and date), no kept fee states (neither their table nor their triggers), the depot's
/// client not assigned to the depot site, "dbver" 3. Run in one transaction, after the rows the file is
/// to hold were written through this build's triggers.
inline constexpr const char* kPreviousVersionSchema[] = {
    "DROP TRIGGER IF EXISTS product_move_fee_state_insert",
    "DROP TRIGGER IF EXISTS product_move_fee_state_delete",
    "DROP TRIGGER IF EXISTS product_move_fee_state_update",
    "DROP TRIGGER IF EXISTS product_fee_state_goods_insert",
    "DROP TRIGGER IF EXISTS product_fee_state_goods_delete",
    "DROP TRIGGER IF EXISTS product_fee_state_goods_update",
    "DROP TABLE IF EXISTS product_fee_state",
    "DROP INDEX product_move_at_in",
    "DROP INDEX product_move_at_out",
    "CREATE INDEX product_move_at_in ON product_move (pmove_in_site, pmove_in_client, pmove_check, pmove_date_in)",
    "CREATE INDEX product_move_at_out ON product_move (pmove_out_site, pmove_out_client, pmove_check, pmove_date_in)",
    "DELETE FROM client_site WHERE client_code = 2 AND site_code = 2",
    "UPDATE options SET optvalue = '3' WHERE optname = 'dbver'",
};
