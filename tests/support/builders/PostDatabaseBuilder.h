#pragma once
#include <QString>
#include <vector>

#include "masters/rows/PostRow.h"

/// A zip-code database file for a test, written through PostRepo: the table `Post` and the rows given.
class PostDatabaseBuilder {
public:
    PostDatabaseBuilder& row(const QString& zipCode, const QString& sido, const QString& gugun, const QString& dong,
                             const QString& bunji = {});
    /// Writes a new file (folders made as needed); a failure fails the test.
    void write(const QString& path) const;
    /// The file's bytes as write() makes them, through a temporary file.
    QByteArray bytes() const;

private:
    std::vector<PostRow> m_rows;
};
