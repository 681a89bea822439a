// The program's worker threads: every work runs on a thread of its own beside the caller's work, and a
// work that throws, whatever it throws, fails the run on the calling thread once every work has
// returned; the threads live on and the next run works.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <stdexcept>

#include "core/WorkerThreads.h"

namespace {

TEST(WorkerThreadsTest, EveryWorkRunsOnAThreadOfItsOwnBesideTheCaller)
{
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> sum = 0;
    bool alongside = false;
    WorkerThreads::instance().run(
        4,
        [&](int index) {
            sum += index + 1;
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        },
        [&] { alongside = true; });
    EXPECT_EQ(10, sum);
    EXPECT_TRUE(alongside);
    EXPECT_EQ(4u, threads.size());
    EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
}

TEST(WorkerThreadsTest, AWorkThatThrowsFailsTheRunOnTheCallingThread)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::function<bool(std::exception_ptr)> caught;
    };
    const auto is = [](auto sample) {
        return [](std::exception_ptr thrown) {
            try {
                std::rethrow_exception(thrown);
            } catch (const decltype(sample)&) {
                return true;
            } catch (...) {
                return false;
            }
        };
    };
    const Case cases[] = {
        {"memory running out", [] { throw std::bad_alloc(); }, is(std::bad_alloc())},
        {"a standard error", [] { throw std::runtime_error("broken"); }, is(std::runtime_error(""))},
        {"something else", [] { throw 42; }, is(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> returned = 0;
        std::exception_ptr thrown;
        try {
            WorkerThreads::instance().run(
                3,
                [&](int index) {
                    if (index == 1)
                        c.fail();
                    ++returned;
                },
                [] {});
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown);
        EXPECT_TRUE(c.caught(thrown));
        EXPECT_EQ(2, returned) << "the other works ran to their end";
    }
    // The threads live on.
    std::atomic<int> ran = 0;
    WorkerThreads::instance().run(
        3, [&](int) { ++ran; }, [] {});
    EXPECT_EQ(3, ran);
}

TEST(WorkerThreadsTest, WhatTheCallersWorkThrowsComesFirst)
{
    EXPECT_THROW(WorkerThreads::instance().run(
                     2, [](int) { throw std::bad_alloc(); }, [] { throw std::runtime_error("the caller's"); }),
                 std::runtime_error);
}

}  // namespace
