#pragma once
// Paired, interleaved timing of a piece of work against its baseline: every repetition runs both sides
// once, in alternating order, and each side's figure is the median of its runs. The first run of each
// side (the first in the process, with cold caches and statements still to compile) is one of the runs
// and is also printed on its own. Growth between two sizes is given as the exponent k of time ~ size^k.
//
// Times are the CPU time of the measuring thread (user and system, page faults included), so that other
// work on a busy machine does not count; BENCH_CLOCK=process counts the CPU time of every thread of the
// process (for work that runs on threads of its own), BENCH_CLOCK=wall measures wall-clock time instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

/// Keeps the compiler from dropping a computation whose result is otherwise unused.
template <class T>
inline void keep(const T& value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

struct Sample {
    double first = 0;   ///< milliseconds of the first run
    double median = 0;  ///< median of all runs, the first included
    std::vector<double> runs;
};

struct Pair {
    Sample work;
    Sample baseline;
    double medianRatio = 0;  ///< median of the per-repetition ratios work / baseline
    double minRatio = 0;     ///< smallest per-repetition ratio
    double maxRatio = 0;     ///< largest per-repetition ratio
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline bool clockIs(const char* name)
{
    const char* clock = std::getenv("BENCH_CLOCK");
    return clock && std::strcmp(clock, name) == 0;
}

inline bool wallClock()
{
    static const bool wall = clockIs("wall");
    return wall;
}

inline bool processClock()
{
    static const bool process = clockIs("process");
    return process;
}

/// Milliseconds on the chosen clock.
inline double nowMs()
{
    if (wallClock())
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(processClock() ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline const char* clockName()
{
    return wallClock()      ? "wall-clock time"
           : processClock() ? "CPU time of every thread of the process"
                            : "CPU time of the measuring thread";
}

/// Milliseconds one call of work takes; prepare runs before it, untimed.
inline double timeOnce(const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    if (prepare)
        prepare();
    const double start = nowMs();
    work();
    return nowMs() - start;
}

/// Takes two figures `repetitions` times each, interleaved: even repetitions take the work's first, odd
/// ones the baseline's. Each call gives its figure, in any unit; the ratios are work / baseline.
inline Pair pairFigures(int repetitions, const std::function<double()>& work, const std::function<double()>& baseline)
{
    Pair p;
    std::vector<double> ratios;
    for (int i = 0; i < repetitions; ++i) {
        double w = 0;
        double b = 0;
        if (i % 2 == 0) {
            w = work();
            b = baseline();
        } else {
            b = baseline();
            w = work();
        }
        p.work.runs.push_back(w);
        p.baseline.runs.push_back(b);
        ratios.push_back(b > 0 ? w / b : 0);
    }
    p.work.first = p.work.runs.front();
    p.baseline.first = p.baseline.runs.front();
    p.work.median = median(p.work.runs);
    p.baseline.median = median(p.baseline.runs);
    p.medianRatio = median(ratios);
    if (!ratios.empty()) {
        p.minRatio = *std::min_element(ratios.begin(), ratios.end());
        p.maxRatio = *std::max_element(ratios.begin(), ratios.end());
    }
    return p;
}

/// Runs work and baseline `repetitions` times each, interleaved: even repetitions run work first, odd ones
/// the baseline first. prepareWork / prepareBaseline run untimed before each run of their side.
inline Pair runPaired(int repetitions, const std::function<void()>& work, const std::function<void()>& baseline,
                      const std::function<void()>& prepareWork = {}, const std::function<void()>& prepareBaseline = {})
{
    return pairFigures(
        repetitions, [&] { return timeOnce(work, prepareWork); }, [&] { return timeOnce(baseline, prepareBaseline); });
}

/// Exponent k of time ~ size^k between two sizes.
inline double exponent(double sizeA, double timeA, double sizeB, double timeB)
{
    if (timeA <= 0 || timeB <= 0 || sizeA <= 0 || sizeB <= 0 || sizeA == sizeB)
        return 0;
    return std::log(timeB / timeA) / std::log(sizeB / sizeA);
}

/// The machine's load averages (1, 5 and 15 minutes) as /proc/loadavg gives them.
inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one.empty() ? std::string("unknown") : one + " " + five + " " + fifteen;
}

/// The figure's title and sides, with the machine's load as the figure starts.
inline void printHeader(const char* title, const char* workName, const char* baselineName)
{
    std::printf("\n== %s\n   work: %s\n   baseline: %s\n   load: %s\n", title, workName, baselineName, loadAverage().c_str());
    std::printf("   %12s %12s %12s %12s %12s %8s %8s %8s\n", "size", "work ms", "(first)", "base ms", "(first)", "ratio", "min",
                "max");
}

/// The medians of both sides, their first runs, and the per-repetition ratios' median, min and max.
inline void printRow(double size, const Pair& p)
{
    std::printf("   %12.0f %12.4f %12.4f %12.4f %12.4f %8.2f %8.2f %8.2f\n", size, p.work.median, p.work.first, p.baseline.median,
                p.baseline.first, p.medianRatio, p.minRatio, p.maxRatio);
    std::fflush(stdout);
}

/// Prints the growth of both sides from the first size to the last.
inline void printGrowth(double sizeA, const Pair& a, double sizeB, const Pair& b)
{
    std::printf("   exponent %.0f -> %.0f: work %.2f, baseline %.2f\n", sizeA, sizeB,
                exponent(sizeA, a.work.median, sizeB, b.work.median),
                exponent(sizeA, a.baseline.median, sizeB, b.baseline.median));
    std::fflush(stdout);
}

/// The machine's load, on a line of its own.
inline void printLoad(const char* when)
{
    std::printf("   load %s: %s\n", when, loadAverage().c_str());
    std::fflush(stdout);
}

/// One line of a paired figure: the medians of both sides and the ratios' median, min and max.
inline void printPairLine(const char* label, double size, const Pair& p)
{
    std::printf("   %-12s %10.0f  work %10.4f ms  floor %10.4f ms  ratio median %6.2f  min %6.2f  max %6.2f\n", label, size,
                p.work.median, p.baseline.median, p.medianRatio, p.minRatio, p.maxRatio);
    std::fflush(stdout);
}

/// The sizes given on the command line, or `defaults` when none is.
inline std::vector<int> sizesFrom(int argc, char** argv, std::vector<int> defaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? defaults : sizes;
}

/// Repetitions of each figure: BENCH_REPS, or `fallback` when it is not set.
inline int repetitionsFrom(int fallback)
{
    const char* reps = std::getenv("BENCH_REPS");
    return reps && std::atoi(reps) > 0 ? std::atoi(reps) : fallback;
}

}  // namespace bench
