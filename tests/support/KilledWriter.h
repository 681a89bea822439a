#pragma once
#include <QString>
#include <functional>

/// A writer process killed in the middle of its saves: a child process opens the database file and saves
/// again and again (save(i) for i = 0, 1, ...; false ends it), telling the test after each save; after
/// `saves` of them it is killed (SIGKILL), at whatever point of the next save it has reached. The calling
/// process's connection must be closed before and is left closed. True when the writer made exactly
/// `saves` saves and died of the signal (the test then checks what the file holds).
bool KillWriterAfter(const QString& dbPath, int saves, const std::function<bool(int i)>& save);

/// A process killed in the middle of its work: a child process opens the database file and runs
/// work(tell), which calls tell() at the points it reaches; once it has told `marks` times the child is
/// killed (SIGKILL), wherever it is then (a work that must be killed at a mark waits there after telling).
/// The calling process's connection must be closed before and is left closed. True when the work told
/// exactly `marks` times and died of the signal.
bool KillWorkerAfter(const QString& dbPath, int marks, const std::function<void(const std::function<void()>& tell)>& work);
