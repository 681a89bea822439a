// The checks of a zip-code file (PostRepo::checkFile, on a fresh connection), run when the lookup opens
// the file and when the update takes one in, against their floor: a plain read of the same file's bytes,
// which the check's last step (the engine's quick check) cannot do with less. Files of a real zip-code
// database's size (50,000 and 300,000 rows of real-looking addresses); a file with one huge town name,
// which the check refuses from the values' sizes without reading it; a file beyond the size bound (an
// extra table), which it refuses from its size alone. Paired, interleaved runs (support/PairedRuns.h,
// CPU time of the thread); the check's resident peak is measured in a run of its own.
// Built with -DEQUIP_BUILD_BENCH=ON:
//   build-bench/bench/masters/zipcode_check_bench [repetitions] [huge value MB] [extra table MB]
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/AppError.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"
#include "support/MemoryPeak.h"
#include "support/PairedRuns.h"
#include "support/PostFiles.h"

namespace {

/// Reads the file's bytes once, a megabyte at a time; a fold of what it read.
double readPlainly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray buffer(1 << 20, '\0');
    double folded = 0;
    for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;)
        folded += double(n) + double(buffer.at(int(n) - 1));
    return folded;
}

/// Checks the file on a connection of its own; what the check found.
QString check(const QString& path)
{
    try {
        const std::unique_ptr<SideDatabase> db = SideDatabase::open(path);
        PostRepo::checkFile(*db);
        return QStringLiteral("taken");
    } catch (const AppError& e) {
        return QStringLiteral("refused: ") + e.description();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qint64 hugeMb = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const qint64 extraMb = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
    QTemporaryDir dir;
    struct File {
        const char* what;
        int rows;
        qint64 hugeBytes;
        qint64 extraBytes;
    };
    const File files[] = {
        {"50,000 rows", 50000, 0, 0},
        {"300,000 rows", 300000, 0, 0},
        {"one huge town name", 1, hugeMb << 20, 0},
        {"50,000 rows and an extra table", 50000, 0, extraMb << 20},
    };
    bench::printHeader("The check of a zip-code file, by the file's size in bytes", "PostRepo::checkFile on a fresh connection",
                       "a plain read of the file's bytes");
    for (const File& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.what).replace(QLatin1Char(' '), QLatin1Char('_')));
        bench::makePostFile(path, f.rows, f.hugeBytes, f.extraBytes);
        QString outcome;
        const bench::Pair pair = bench::runPaired(
            repetitions, [&] { outcome = check(path); }, [&] { bench::keep(readPlainly(path)); });
        const bench::PeakRun peak = bench::measurePeak([&] { check(path); });
        std::printf("   %s: %.1f MB, check's peak %.1f MB, %s\n", f.what, double(QFileInfo(path).size()) / (1 << 20), peak.peakMb,
                    outcome.toUtf8().constData());
        bench::printRow(double(QFileInfo(path).size()), pair);
    }
    bench::printLoad("at the end");
    return 0;
}
