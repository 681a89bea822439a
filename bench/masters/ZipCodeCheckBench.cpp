// The checks of a zip-code file (PostRepo::checkFile), run when the lookup opens the file and when the
// update takes one in: their time and resident peak on files of a real zip-code database's size (50,000
// and 300,000 rows of real-looking addresses) and on a file whose one row has a huge town name, which the
// checks refuse without reading it. Each file is checked `repetitions` times on a fresh connection; the
// median is printed.
// Built with -DEQUIP_BUILD_BENCH=ON:
//   build-bench/bench/masters/zipcode_check_bench [repetitions] [huge value MB]
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/AppError.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"
#include "support/MemoryPeak.h"

namespace {

const char* const kSido[] = {"서울특별시",     "부산광역시", "경기도",   "강원특별자치도",
                             "제주특별자치도", "충청북도",   "전라남도", "경상북도"};
const char* const kGugun[] = {"강남구",   "해운대구",      "수원시 장안구", "춘천시",
                              "서귀포시", "청주시 상당구", "여수시",        "포항시 북구"};
const char* const kDong[] = {"역삼동", "우동",  "정자동 현대아파트", "효자동", "중문동", "용암동 주공아파트(101~120동)",
                             "돌산읍", "양덕동"};

void makeFile(const QString& path, int rows, qint64 hugeBytes)
{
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
    db->execute(QStringLiteral("COMMIT"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qint64 hugeMb = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    QTemporaryDir dir;
    struct File {
        const char* what;
        int rows;
        qint64 hugeBytes;
    };
    const File files[] = {{"50,000 rows", 50000, 0}, {"300,000 rows", 300000, 0}, {"one huge town name", 1, hugeMb << 20}};
    std::printf("%-22s %10s %12s %10s  %s\n", "file", "MB", "median ms", "peak MB", "outcome");
    for (const File& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.what).replace(QLatin1Char(' '), QLatin1Char('_')));
        makeFile(path, f.rows, f.hugeBytes);
        std::vector<double> times;
        double peak = 0;
        QString outcome;
        for (int r = 0; r < repetitions; ++r) {
            const bench::PeakRun run = bench::measurePeak([&] {
                try {
                    const std::unique_ptr<SideDatabase> db = SideDatabase::open(path);
                    PostRepo::checkFile(*db);
                    outcome = QStringLiteral("taken");
                } catch (const AppError& e) {
                    outcome = QStringLiteral("refused: ") + e.description();
                }
            });
            times.push_back(run.wallMs);
            peak = std::max(peak, run.peakMb);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-22s %10.1f %12.1f %10.1f  %s\n", f.what, double(QFileInfo(path).size()) / (1 << 20),
                    times[times.size() / 2], peak, outcome.toUtf8().constData());
    }
    return 0;
}
