/*
 * Hands one indexed job at a time to threads that stay alive between runs. run() publishes the job
 * and a new round number under m_mutex, then does the caller's part itself. Each loop() wakes on
 * the round, works unlocked and counts itself off m_running. One condition variable signals both
 * start and finish, so every wait rechecks its own predicate.
 */
#include "core/WorkerThreads.h"

#ifdef __linux__
#include <pthread.h>
#endif

#include <string>

#include "core/FreeMemory.h"

namespace {

std::function<WorkerThreads::Carried()>& carrier()
{
    static std::function<WorkerThreads::Carried()> take;
    return take;
}

}  // namespace

void WorkerThreads::carryAlong(std::function<Carried()> take)
{
    carrier() = std::move(take);
}

WorkerThreads& WorkerThreads::instance()
{
    static WorkerThreads threads;
    return threads;
}

WorkerThreads::WorkerThreads()
{
    HoldLittleFreeMemory();
}

WorkerThreads::~WorkerThreads()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerThreads::run(int count, const std::function<void(int)>& work, const std::function<void()>& alongside)
{
    // Taken on the calling thread before any work starts. carriedWork refers to these locals,
    // which stay alive because run() waits for m_running to reach 0.
    const Carried carried = carrier() ? carrier()() : Carried();
    const std::function<void(int)> carriedWork = [&work, &carried](int index) { carried([&] { work(index); }); };
    {
        const std::lock_guard lock(m_mutex);
        // The pool only grows: a count of 4 after 2 adds indices 2 and 3.
        while (int(m_threads.size()) < count)
            m_threads.emplace_back([this, index = int(m_threads.size())] { loop(index); });
        m_work = carried ? &carriedWork : &work;
        m_count = count;
        m_running = count;
        m_failure = nullptr;
        ++m_round;
        m_changed.notify_all();
    }
    std::exception_ptr failure;
    try {
        alongside();
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_running == 0; });
    m_work = nullptr;
    // A failure of alongside wins over one from a work.
    if (!failure)
        failure = std::exchange(m_failure, nullptr);
    m_failure = nullptr;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerThreads::loop(int index)
{
#ifdef __linux__
    // Named as the program's, in the system's thread lists and a debugger.
    pthread_setname_np(pthread_self(), ("equip-worker-" + std::to_string(index)).c_str());
#endif
    quint64 seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop)
            return;
        seen = m_round;
        // Threads beyond the count are not in m_running, so they must not decrement it.
        if (index >= m_count)
            continue;
        const std::function<void(int)>& work = *m_work;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work(index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        if (--m_running == 0)
            m_changed.notify_all();
    }
}
