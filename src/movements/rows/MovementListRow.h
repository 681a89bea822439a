#pragma once
#include <QString>

/// One movement as the movement lists show it: the movement's kind, locations and quantities with the
/// names of its goods and of the four parts of its two locations. A name the list does not show is the
/// empty text.
struct MovementListRow {
    qint64 pmove_code = 0;
    QString pmove_check;
    qint64 pmove_out_site = 1;
    qint64 pmove_out_client = 1;
    qint64 pmove_in_site = 1;
    qint64 pmove_in_client = 1;
    QString prod_name;
    QString prod_stand;
    QString prod_car_number;
    double pmove_out_count = 0;
    double pmove_out_quality = 0;
    double pmove_in_count = 0;
    double pmove_in_quality = 0;
    /// The names of the source site and client and of the destination site and client.
    QString out_site_name;
    QString out_client_name;
    QString in_site_name;
    QString in_client_name;
};
