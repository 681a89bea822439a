#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QtGlobal>

/// Threads made once and kept for the program's life, for a computation that splits its work over
/// several threads: a thread made anew for every run takes its memory from an allocator pool of its
/// own, and what it freed stays there when it ends, so that runs one after the other would leave more
/// and more memory behind. What each thread's pool keeps free is held small (HoldLittleFreeMemory,
/// core/FreeMemory.h) from the first use of the threads on.
///
/// The threads are named "equip-worker-" and their number.
///
/// A work that throws, whatever it throws (std::bad_alloc as well), ends only itself: the exception is
/// caught on its thread and thrown again on the calling thread once every work has returned, so that a
/// failure fails the computation and never the program.
class WorkerThreads {
public:
    /// The threads of the process.
    static WorkerThreads& instance();
    ~WorkerThreads();

    /// Runs work(0) to work(count - 1), each on a thread of its own, while `alongside` runs on the
    /// calling thread, and returns when all of them have returned. `alongside` must see to it that the
    /// works return, also when it throws (the works may wait for it). Throws what `alongside` threw, else
    /// the first exception a work threw. One run at a time.
    void run(int count, const std::function<void(int)>& work, const std::function<void()>& alongside);

    /// How a work is run on its thread so that it carries along what the calling thread stands in (the record
    /// of what a piece of work reads, db/ReadTables.h): given the work, runs it.
    using Carried = std::function<void(const std::function<void()>& work)>;
    /// Has every run carry along what `take`, called on the calling thread at the start of a run, gives
    /// (empty: nothing to carry). Set once, before any run (at the start of the process).
    static void carryAlong(std::function<Carried()> take);

private:
    WorkerThreads();
    void loop(int index);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_work = nullptr;
    int m_count = 0;
    int m_running = 0;
    quint64 m_round = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

/// Runs `step`; when it throws (anything), sets `stop` under `mutex`, wakes every waiter on `changed`
/// and throws on: so the works of a WorkerThreads run and the caller's work, waiting on one condition,
/// stop together when one of them fails. Call it with `mutex` free.
template <class Step>
void StopAllOnFailure(std::mutex& mutex, std::condition_variable& changed, bool& stop, Step&& step)
{
    try {
        step();
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        throw;
    }
}
