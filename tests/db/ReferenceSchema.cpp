/*
 * Supplies fixed SQL text that builds a database in its earlier form, for tests to hold the
 * declared schema against. One list gives the statements to run in sequence on an empty file, the
 * other the tables they leave behind, so a change to one list has to be matched in the other.
 * Nothing here opens a database or keeps state: each call builds a fresh list, and the caller runs
 * it.
 */
#include "ReferenceSchema.h"

namespace ReferenceSchema {

// The names are in lower case because SchemaSnapshot() keys its map that way, and the tests look
// each one up there with at(), which throws on a missing key.
QStringList tableNames()
{
    return {QStringLiteral("options"),     QStringLiteral("office"), QStringLiteral("local_user"),
            QStringLiteral("product_log"), QStringLiteral("house"),  QStringLiteral("bill_detail"),
            QStringLiteral("product_real")};
}

// SchemaTest compares the CREATE text with what the catalogue keeps, so even a changed space
// inside a statement can make it fail. now() is not an SQLite built-in, so the connection that
// runs these must provide it.
QStringList statements()
{
    // Order matters: each INSERT comes after the CREATE of its table. Both built-in rows give
    // their code as 1, so the next AUTOINCREMENT code is 2, and the user's office_code 1 points at
    // the office row. Columns an INSERT leaves out take their defaults, such as '' for
    // office_name. The password is 32 random bytes written as 64 lower-case hex digits, so it
    // differs in each file and tests have to leave it out of row comparisons.
    return {
        QStringLiteral(
            "CREATE TABLE options ( optname TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, optvalue TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral(
            "CREATE TABLE office ( office_code INTEGER PRIMARY KEY AUTOINCREMENT, office_name TEXT COLLATE NOCASE DEFAULT '', office_serial TEXT COLLATE NOCASE DEFAULT '', office_ceo TEXT COLLATE NOCASE DEFAULT '', office_uptae TEXT COLLATE NOCASE DEFAULT '', office_jongmok TEXT COLLATE NOCASE DEFAULT '', office_tel1 TEXT COLLATE NOCASE DEFAULT '', office_tel2 TEXT COLLATE NOCASE DEFAULT '', office_tel3 TEXT COLLATE NOCASE DEFAULT '', office_fax TEXT COLLATE NOCASE DEFAULT '', office_postzip TEXT COLLATE NOCASE DEFAULT '', office_addr1 TEXT COLLATE NOCASE DEFAULT '', office_addr2 TEXT COLLATE NOCASE DEFAULT '', office_bigo TEXT COLLATE NOCASE DEFAULT '', office_insemp INTEGER DEFAULT 0, office_insdate TEXT COLLATE NOCASE DEFAULT '', office_editemp INTEGER DEFAULT 0, office_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral(
            "INSERT INTO office (office_code, office_insemp, office_insdate, office_editemp, office_editdate) VALUES (1, 1, now(), 1, now())"),
        QStringLiteral(
            "CREATE TABLE local_user ( code INTEGER PRIMARY KEY AUTOINCREMENT, manage_id TEXT COLLATE NOCASE DEFAULT '', loginid TEXT COLLATE NOCASE DEFAULT '', loginpwd TEXT DEFAULT '', office_code INTEGER DEFAULT 1, local_name TEXT COLLATE NOCASE DEFAULT '', local_serial TEXT COLLATE NOCASE DEFAULT '', local_tel1 TEXT COLLATE NOCASE DEFAULT '', local_tel2 TEXT COLLATE NOCASE DEFAULT '', local_tel3 TEXT COLLATE NOCASE DEFAULT '', local_hp TEXT COLLATE NOCASE DEFAULT '', local_email TEXT COLLATE NOCASE DEFAULT '', local_postzip TEXT COLLATE NOCASE DEFAULT '', local_addr1 TEXT COLLATE NOCASE DEFAULT '', local_addr2 TEXT COLLATE NOCASE DEFAULT '', local_birthday TEXT COLLATE NOCASE DEFAULT '', local_memoryday TEXT COLLATE NOCASE DEFAULT '', local_bigo TEXT COLLATE NOCASE DEFAULT '', local_insemp INTEGER DEFAULT 0, local_insdate TEXT COLLATE NOCASE DEFAULT '', local_editemp INTEGER DEFAULT 0, local_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral(
            "INSERT INTO local_user (code, manage_id, loginid, loginpwd, office_code, local_insemp, local_insdate, local_editemp, local_editdate) VALUES (1, '', '', lower(hex(randomblob(32))), 1, 1, now(), 1, now())"),
        QStringLiteral(
            "CREATE TABLE product_log ( prod_insemp INTEGER DEFAULT 0, prod_insdate TEXT COLLATE NOCASE DEFAULT '', prod_editemp INTEGER DEFAULT 0, prod_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral(
            "CREATE TABLE house ( house_out_site_code INTEGER DEFAULT 1, house_in_site_code INTEGER DEFAULT 1, house_out_client_code INTEGER DEFAULT 1, house_in_client_code INTEGER DEFAULT 1, house_insemp INTEGER DEFAULT 0, house_insdate TEXT COLLATE NOCASE DEFAULT '', house_editemp INTEGER DEFAULT 0, house_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral(
            "CREATE TABLE bill_detail ( billd_insemp INTEGER DEFAULT 0, billd_insdate TEXT COLLATE NOCASE DEFAULT '', billd_editemp INTEGER DEFAULT 0, billd_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        QStringLiteral("CREATE TABLE product_real ( preal_code INTEGER PRIMARY KEY AUTOINCREMENT)"),
    };
}

}  // namespace ReferenceSchema
