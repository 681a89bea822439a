#pragma once
#include <cstddef>

/// Allocations that fail as on a machine out of memory (std::bad_alloc, or nullptr where nothing may be
/// thrown), for the tests of what the program does then. The test executable that uses it allocates
/// through it: every `new` of the process, Qt's and the standard library's included, asks it first.
/// Nothing fails unless an object of it lives; one at a time.
///
///     const AllocationFault fault = AllocationFault::onThreadNamed("equip-worker");
///     report.run();                    // the first allocation of a worker thread fails
///     EXPECT_TRUE(fault.failed());
class AllocationFault {
public:
    /// Every allocation of more than `bytes` fails.
    static AllocationFault largerThan(std::size_t bytes);
    /// The first allocation made on a thread whose name begins with `prefix` fails; later ones succeed.
    static AllocationFault onThreadNamed(const char* prefix);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    /// Whether an allocation failed while this lived.
    bool failed() const;

private:
    AllocationFault() = default;
};
