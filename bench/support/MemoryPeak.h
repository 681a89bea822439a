#pragma once
// The memory a piece of work needs at its peak, as the machine sees it: the resident set's high-water
// mark over the work, above the resident set at its start. Before the work the heap gives back what it
// can (malloc_trim) and the kernel's high-water mark is reset (/proc/self/clear_refs), so that memory an
// earlier step left resident does not count. Linux only; 0 where the files cannot be read or written.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace bench {

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long statusKb(const char* field)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    long kb = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &kb);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

struct PeakRun {
    double wallMs = 0;  ///< wall-clock time of the work
    double peakMb = 0;  ///< resident high-water mark above the resident set at the start, in MB
    double baseMb = 0;  ///< the resident set at the start, in MB
};

/// Runs the work once and gives its wall-clock time and resident peak.
inline PeakRun measurePeak(const std::function<void()>& work)
{
    malloc_trim(0);
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long base = statusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    work();
    PeakRun run;
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = double(statusKb("VmHWM") - base) / 1024.0;
    run.baseMb = double(base) / 1024.0;
    return run;
}

}  // namespace bench
