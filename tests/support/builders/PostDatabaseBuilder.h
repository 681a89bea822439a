#pragma once
#include <QString>
#include <QStringList>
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

    /// A zip-code file made by the statements given, as another maker could make one (any table, view or
    /// column): written as a new file, or its bytes.
    static void writeMadeBy(const QString& path, const QStringList& statements);
    static QByteArray madeBy(const QStringList& statements);

private:
    std::vector<PostRow> m_rows;
};
