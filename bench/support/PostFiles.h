#pragma once
// Zip-code files for the benchmarks: rows of real-looking addresses as a real zip-code database holds
// them, written through PostRepo, and what a file may hold besides.
#include <QString>
#include <memory>

#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"

namespace bench {

/// Makes a zip-code file of `rows` rows; with hugeBytes, every town is that long; with extraBytes, an
/// extra table holds that many bytes beside Post.
inline void makePostFile(const QString& path, int rows, qint64 hugeBytes = 0, qint64 extraBytes = 0)
{
    static const char* const kSido[] = {"서울특별시",     "부산광역시", "경기도",   "강원특별자치도",
                                        "제주특별자치도", "충청북도",   "전라남도", "경상북도"};
    static const char* const kGugun[] = {"강남구",   "해운대구",      "수원시 장안구", "춘천시",
                                         "서귀포시", "청주시 상당구", "여수시",        "포항시 북구"};
    static const char* const kDong[] = {
        "역삼동", "우동", "정자동 현대아파트", "효자동", "중문동", "용암동 주공아파트(101~120동)", "돌산읍", "양덕동"};
    const std::unique_ptr<SideDatabase> db = SideDatabase::create(path);
    PostRepo::createTable(*db);
    db->execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < rows; ++i) {
        PostRow row;
        row.ZIPCODE = QStringLiteral("%1").arg(100000 + i % 900000, 6, 10, QLatin1Char('0'));
        row.SIDO = QString::fromUtf8(kSido[i % 8]);
        row.GUGUN = QString::fromUtf8(kGugun[(i / 8) % 8]);
        row.DONG = QString::fromUtf8(kDong[(i / 64) % 8]) + QString::number(i % 7 + 1);
        row.BUNJI = QStringLiteral("%1~%2").arg(i % 500 + 1).arg(i % 500 + 40);
        PostRepo::insert(*db, row);
    }
    if (hugeBytes > 0)
        db->execute(QStringLiteral("UPDATE Post SET DONG = hex(zeroblob(?))"), {hugeBytes / 2});
    if (extraBytes > 0) {
        db->execute(QStringLiteral("CREATE TABLE extra (x BLOB)"));
        db->execute(
            QStringLiteral("INSERT INTO extra WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "SELECT zeroblob(1048576) FROM n"),
            {(extraBytes + 1048575) / 1048576});
    }
    db->execute(QStringLiteral("COMMIT"));
}

}  // namespace bench
