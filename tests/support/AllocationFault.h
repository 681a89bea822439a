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

/// Counts the bytes that `delete` gives back while it lives, as the allocator holds them (never fewer than
/// were asked for): what the objects destroyed meanwhile held of their own. One at a time.
///
///     const ReleasedBytes released;
///     matrix.reset();
///     EXPECT_GE(released.count(), cells * sizeof(double));
class ReleasedBytes {
public:
    ReleasedBytes();
    ~ReleasedBytes();
    ReleasedBytes(const ReleasedBytes&) = delete;
    ReleasedBytes& operator=(const ReleasedBytes&) = delete;

    std::size_t count() const;
};
