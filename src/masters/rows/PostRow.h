#pragma once
#include <QString>

/// One row of the zip-code table `Post` of the zip-code database, its members named as its columns.
struct PostRow {
    /// Zip code as stored (six digits, or another form the delivered file holds).
    QString ZIPCODE;
    /// Province or metropolitan city.
    QString SIDO;
    /// District or county.
    QString GUGUN;
    /// Town or neighbourhood; the name search matches its beginning.
    QString DONG;
    /// Lot-number range of the row.
    QString BUNJI;
};
