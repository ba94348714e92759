#include "Engine/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <oneapi/tbb/global_control.h>

namespace {

using parallel::TaskGroup;
using RangeBody = std::function<void(std::size_t, std::size_t)>;

// ThreadSanitizer builds leave tbb's back end out: the sanitizer cannot see tbb's own ordering and
// would report its tasks as racing.
#ifdef QM_PARALLEL_STD_THREADS
constexpr bool WITH_TBB = false;
#else
constexpr bool WITH_TBB = true;
#endif

TEST(ParallelThreads, LoopsCoverEveryIndexOnce)
{
    struct Backend {
        const char* name;
        std::function<void(std::size_t, const RangeBody&)> loop;
    };
    std::vector<Backend> backends = {
        {"default", [](std::size_t n, const RangeBody& b) { parallel::ParallelFor(n, b); }},
        // The affine loop keeps its split from one loop to the next, over whatever sizes follow.
        {"affine", [](std::size_t n, const RangeBody& b) { parallel::ParallelForAffine(n, b); }},
        // Started from inside an affine loop on the same thread, it must not take over the outer
        // loop's record but still run everything.
        {"affine inside affine",
         [](std::size_t n, const RangeBody& b) {
             parallel::ParallelForAffine(1, [&](std::size_t, std::size_t) { parallel::ParallelForAffine(n, b); });
         }},
        {"1 thread", [](std::size_t n, const RangeBody& b) { parallel::detail::ThreadFor(n, b, 1); }},
        {"3 threads", [](std::size_t n, const RangeBody& b) { parallel::detail::ThreadFor(n, b, 3); }},
        {"8 threads", [](std::size_t n, const RangeBody& b) { parallel::detail::ThreadFor(n, b, 8); }},
    };
    if (WITH_TBB) backends.push_back({"tbb", [](std::size_t n, const RangeBody& b) { parallel::detail::TbbFor(n, b); }});
    for (const Backend& backend : backends) {
        for (std::size_t count : {0, 1, 2, 7, 10000, 53500, 10000}) {
            SCOPED_TRACE(::testing::Message() << backend.name << ", " << count << " indices");
            std::vector<std::atomic<int>> hits(count);
            backend.loop(count, [&](std::size_t begin, std::size_t end) {
                ASSERT_LE(begin, end);
                ASSERT_LE(end, count);
                for (std::size_t i = begin; i < end; ++i) hits[i].fetch_add(1, std::memory_order_relaxed);
            });
            for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << i;
        }
    }
}

TEST(ParallelThreads, ThreadWorkersFollowTheSchedulerLimitButNeverFallBelowTwo)
{
    {
        const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(parallel::ThreadWorkerCount(), 2u);
    }
    const tbb::global_control eight(tbb::global_control::max_allowed_parallelism, 8);
    EXPECT_EQ(parallel::ThreadWorkerCount(), 8u);
}

TEST(ParallelThreads, ALoopRethrowsAfterEverySliceHasEnded)
{
    std::atomic<int> finished{0};
    EXPECT_THROW(parallel::detail::ThreadFor(4, [&](std::size_t begin, std::size_t) {
        if (begin == 2) throw std::runtime_error("slice");
        finished.fetch_add(1);
    }, 4), std::runtime_error);
    EXPECT_EQ(finished.load(), 3);
}

TEST(ParallelThreads, CompactionKeepsTheOrderWhateverTheThreads)
{
    // Sizes around the blocks the passes split the range into.
    for (std::size_t threads : {1, 3, 8}) {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        for (std::size_t count : {0, 1, 2047, 2048, 2049, 10000}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << count << " indices");
            auto keep = [](std::size_t i) { return i % 3 == 0 || i % 7 == 1; };
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < count; ++i)
                if (keep(i)) expected.push_back(i);
            std::vector<std::size_t> out(count, ~std::size_t{0});
            const std::size_t written =
                parallel::ParallelCompact(count, keep, [&](std::size_t i, std::size_t slot) { out[slot] = i; });
            ASSERT_EQ(written, expected.size());
            out.resize(written);
            EXPECT_EQ(out, expected);
        }
    }
}

class TaskGroupBackends : public ::testing::TestWithParam<TaskGroup::Backend> {};

// Tasks that start tasks, two levels down from each of 8 roots, as a tree build does.
TEST_P(TaskGroupBackends, WaitCoversTasksStartedByTasks)
{
    TaskGroup group(GetParam());
    std::vector<int> cells(8 * 4 * 4, 0);
    for (int a = 0; a < 8; ++a) {
        group.Run([&, a] {
            for (int b = 0; b < 4; ++b)
                group.Run([&, a, b] {
                    for (int c = 0; c < 4; ++c) group.Run([&, a, b, c] { cells[(a * 4 + b) * 4 + c] += 1; });
                });
        });
    }
    group.Wait();
    for (int v : cells) ASSERT_EQ(v, 1);
}

TEST_P(TaskGroupBackends, WaitRethrowsATaskErrorAndTheGroupCanBeUsedAgain)
{
    TaskGroup group(GetParam());
    group.Run([] { throw std::logic_error("task"); });
    EXPECT_THROW(group.Wait(), std::logic_error);
    std::atomic<int> ran{0};
    group.Run([&] { ran.fetch_add(1); });
    group.Wait();
    EXPECT_EQ(ran.load(), 1);
}

TEST_P(TaskGroupBackends, CancelledGroupsSkipTasksUntilWaited)
{
    TaskGroup group(GetParam());
    group.Cancel();
    std::atomic<int> ran{0};
    group.Run([&] { ran.fetch_add(1); });
    group.Wait();
    EXPECT_EQ(ran.load(), 0);
    group.Run([&] { ran.fetch_add(1); });
    group.Wait();
    EXPECT_EQ(ran.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(ParallelThreads, TaskGroupBackends,
                         ::testing::ValuesIn(WITH_TBB ? std::vector{TaskGroup::Backend::TBB, TaskGroup::Backend::THREADS}
                                                      : std::vector{TaskGroup::Backend::THREADS}),
                         [](const auto& info) { return info.param == TaskGroup::Backend::TBB ? "Tbb" : "Threads"; });

} // namespace

namespace {

// Background work: results and errors come back through the future, each job runs exactly once, and
// with a limit of one thread (no worker to take the job up) the waiting thread runs it itself.
TEST(ParallelThreads, AsyncJobsRunOnceAndAreNeverWaitedForInVain)
{
    for (std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(threads);
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        std::atomic<int> runs{0};
        std::vector<std::future<int>> results;
        for (int i = 0; i < 64; ++i)
            results.push_back(parallel::Async([i, &runs] {
                runs.fetch_add(1);
                return i * i;
            }));
        for (int i = 0; i < 64; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * i);
        EXPECT_EQ(runs.load(), 64);

        std::future<int> failing = parallel::Async([]() -> int { throw std::runtime_error("no slots"); });
        EXPECT_THROW(failing.get(), std::runtime_error);
    }
}

// Under a limit of one thread all of the work stays on the calling thread: the scheduler calls in a
// worker past the limit for queued jobs, and that worker then also took up parts of the caller's loops
// (a "one-thread" tick ran on two).
TEST(ParallelThreads, UnderALimitOfOneThreadBackgroundJobsCallInNoWorker)
{
    if (!WITH_TBB) GTEST_SKIP() << "the std::thread pool always has workers";
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    const auto note = [&] {
        if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
    };
    std::vector<std::future<void>> jobs;
    for (int i = 0; i < 8; ++i) jobs.push_back(parallel::Async(note));
    // Long enough for a called-in worker to wake, take the jobs and join the loops (a few ms).
    std::atomic<std::size_t> sum{0};
    for (int loop = 0; loop < 400; ++loop) {
        parallel::ParallelFor(1 << 14, [&](std::size_t begin, std::size_t end) {
            note();
            std::size_t local = 0;
            for (std::size_t i = begin; i != end; ++i) local += i * i % 7;
            sum.fetch_add(local);
        });
    }
    for (auto& job : jobs) job.get();
    EXPECT_GT(sum.load(), 0u);
    EXPECT_EQ(elsewhere.load(), 0);
}

} // namespace
