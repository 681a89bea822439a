/*
 * Creates zip-code database files for tests, either from rows collected by row() or from raw SQL
 * statements. write() and writeMadeBy() put a file at a given path; bytes() and madeBy() run the
 * same writers on a temporary path through bytesOf() and return the content.
 */
#include "support/builders/PostDatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "core/AppError.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"

PostDatabaseBuilder& PostDatabaseBuilder::row(const QString& zipCode, const QString& sido, const QString& gugun,
                                              const QString& dong, const QString& bunji)
{
    // The values must stand in the order of PostRow's fields, as the braces fill them by position.
    m_rows.push_back(PostRow{zipCode, sido, gugun, dong, bunji});
    return *this;
}

void PostDatabaseBuilder::write(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // The handle is released at the end of the try block, before bytesOf() opens the same file
        // for reading.
        const std::unique_ptr<SideDatabase> db = SideDatabase::create(path);
        PostRepo::createTable(*db);
        for (const PostRow& r : m_rows)
            PostRepo::insert(*db, r);
    } catch (const AppError& e) {
        ADD_FAILURE() << "zip-code file not written: " << e.description().toStdString();
    }
}

namespace {

// Runs the given writer on a path in a fresh temporary folder. If the writer failed and left no
// file, the open below adds a second test failure and the result is empty.
QByteArray bytesOf(const std::function<void(const QString&)>& write)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbPost.mdb"));
    write(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "zip-code file not readable";
        return {};
    }
    // The content is read before dir goes out of scope, which deletes the folder and the file with
    // it.
    return file.readAll();
}

}  // namespace

QByteArray PostDatabaseBuilder::bytes() const
{
    return bytesOf([this](const QString& path) { write(path); });
}

void PostDatabaseBuilder::writeMadeBy(const QString& path, const QStringList& statements)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        const std::unique_ptr<SideDatabase> db = SideDatabase::create(path);
        for (const QString& sql : statements)
            db->execute(sql);
    } catch (const AppError& e) {
        ADD_FAILURE() << "file not made: " << e.description().toStdString();
    }
}

QByteArray PostDatabaseBuilder::madeBy(const QStringList& statements)
{
    return bytesOf([&statements](const QString& path) { writeMadeBy(path, statements); });
}
