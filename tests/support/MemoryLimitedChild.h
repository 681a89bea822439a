#pragma once
#include <QString>
#include <cstddef>
#include <functional>

/// How work run in a child process ended.
enum class ChildEnd { Passed, Failed, OutOfMemory, Crashed };

/// Runs `work` in a child process of this one, on a connection of its own to the database at `dbPath`
/// (the caller closes the program's connection before and opens it again after; none when dbPath is
/// empty), with the child's data
/// memory (its heap and private mappings, RLIMIT_DATA) limited to what it holds at the start and
/// `moreBytes` more: an allocation beyond fails as on a machine out of memory. Passed when `work` gave
/// true, Failed when false, OutOfMemory when std::bad_alloc left it, Crashed otherwise. Linux only.
ChildEnd RunWithMemoryLimit(const QString& dbPath, std::size_t moreBytes, const std::function<bool()>& work);
