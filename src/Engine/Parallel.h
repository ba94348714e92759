#pragma once
// The one door to the task scheduler for the simulation's parallel work: index-range loops
// (ParallelFor; ParallelForAffine, behind ecs::parallel_each) and groups of tasks that are run and
// then waited for (TaskGroup, behind KdTree::Build).
//
// Normal builds hand the work to oneTBB. ThreadSanitizer cannot see the synchronisation inside
// Debian's uninstrumented TBB, so it reports races between tasks that TBB has properly ordered and
// hides nothing but noise. Builds with QM_PARALLEL_STD_THREADS (set by CMake when QM_SANITIZE
// contains "thread") run the same work on a small pool of our own std::thread workers, synchronised
// with std::mutex and std::condition_variable, which the sanitizer understands; what it reports there
// is a race in our own code. (That pool's mutex is the one lock outside the command queue; it serves
// sanitizer builds only.) Both back ends are always compiled, so every build tests both.
//
// Sections: ParallelFor · ParallelForAffine · ParallelCompact · AllOf · TaskGroup · Async
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>

namespace parallel {

// --- ParallelFor ----------------------------------------------------------------------------------

// Workers the std::thread back end splits a loop over: the scheduler's current thread limit
// (tbb::global_control), but at least 2 so that the sanitizer always sees concurrent bodies.
std::size_t ThreadWorkerCount();

namespace detail {

// Runs body(begin, end) over sub-ranges of [0, count) on tbb's workers, split by tbb's default
// partitioner or by the one given.
template <class Body, class... Partitioner>
void TbbFor(std::size_t count, const Body& body, Partitioner&... partitioner)
{
    if (count == 0) return;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count),
        [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); }, partitioner...);
}

// Runs job() on one of the std::thread pool's workers. A waiter below runs queued jobs itself while it
// waits, so jobs may start and wait for other jobs without deadlock.
void PoolSubmit(std::function<void()> job);
// Returns when done() holds; done is read under the pool's mutex, which every job's bookkeeping holds.
void PoolWaitUntil(const std::function<bool()>& done);
// Runs update() under the pool's mutex and wakes the waiters.
void PoolSignal(const std::function<void()>& update);

// Runs body(begin, end) over `workers` contiguous slices of [0, count): the first on the calling
// thread, the others on the pool. Returns when every slice has ended, then rethrows the first
// exception of a slice.
template <class Body>
void ThreadFor(std::size_t count, const Body& body, std::size_t workers)
{
    if (count == 0) return;
    if (workers < 1) workers = 1;
    if (workers > count) workers = count;
    std::vector<std::exception_ptr> errors(workers);
    auto slice = [&](std::size_t w) {
        try {
            body(count * w / workers, count * (w + 1) / workers);
        } catch (...) {
            errors[w] = std::current_exception();
        }
    };
    std::size_t running = workers - 1;
    for (std::size_t w = 1; w < workers; ++w)
        PoolSubmit([&, w] {
            slice(w);
            PoolSignal([&] { --running; });
        });
    slice(0);
    PoolWaitUntil([&] { return running == 0; });
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace detail

// body(begin, end) for disjoint sub-ranges covering [0, count), in parallel; returns when all have
// run. The split and the order are unspecified: a body must not depend on them.
template <class Body>
void ParallelFor(std::size_t count, const Body& body)
{
#ifdef QM_PARALLEL_STD_THREADS
    detail::ThreadFor(count, body, ThreadWorkerCount());
#else
    detail::TbbFor(count, body);
#endif
}

// --- ParallelForAffine ----------------------------------------------------------------------------

namespace detail {

// The calling thread's record of which worker ran which part of its last affine loop, and whether one
// of its affine loops is running now (a loop started from inside it must not share the record).
struct LoopAffinity {
    tbb::affinity_partitioner partitioner;
    bool busy = false;
};
LoopAffinity& ThreadLoopAffinity();

} // namespace detail

// ParallelFor for loops that walk the same range one after another, as the per-entity loops of a tick
// walk the same agents: where it can, each worker is handed the parts it ran in this thread's last
// affine loop, whose data are then still in its cache. Split afresh, every loop made the workers
// fetch the agents another worker had touched last. Same contract as ParallelFor; a loop started
// inside one on the same thread splits as ParallelFor does.
template <class Body>
void ParallelForAffine(std::size_t count, const Body& body)
{
#ifdef QM_PARALLEL_STD_THREADS
    ParallelFor(count, body); // the sanitizer's pool keeps no record of its workers
#else
    detail::LoopAffinity& affinity = detail::ThreadLoopAffinity();
    if (affinity.busy) {
        detail::TbbFor(count, body);
        return;
    }
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(affinity.busy);
    detail::TbbFor(count, body, affinity.partitioner);
#endif
}

// --- ParallelCompact ------------------------------------------------------------------------------

// Calls write(i, slot) for every i of [0, count) that keep(i) accepts, slot counting 0, 1, ... in the
// order of i, and returns how many were written. keep is asked exactly once per index, in a counting
// pass that notes its answers for the writing pass (so keep may also note what it found, for write).
// Both passes run in parallel over fixed blocks, so the slots never depend on the number of threads;
// a block that kept nothing is not walked again, nor is any when nothing was kept. A single block
// runs on the calling thread.
template <class Keep, class Write>
std::size_t ParallelCompact(std::size_t count, const Keep& keep, const Write& write)
{
    constexpr std::size_t BLOCK = 2048;
    const std::size_t blocks = (count + BLOCK - 1) / BLOCK;
    auto over_blocks = [blocks](const auto& body) {
        if (blocks <= 1) {
            body(std::size_t{0}, blocks);
        } else {
            ParallelFor(blocks, body);
        }
    };
    std::vector<std::size_t> starts(blocks + 1, 0);
    const auto kept = std::make_unique_for_overwrite<bool[]>(count);
    over_blocks([&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            std::size_t n = 0;
            for (std::size_t i = b * BLOCK, end = std::min(count, i + BLOCK); i < end; ++i) {
                kept[i] = keep(i);
                n += kept[i] ? 1 : 0;
            }
            starts[b + 1] = n;
        }
    });
    for (std::size_t b = 0; b < blocks; ++b) starts[b + 1] += starts[b];
    if (starts[blocks] == 0) return 0; // spares the workers a pass over nothing
    over_blocks([&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            std::size_t slot = starts[b];
            if (slot == starts[b + 1]) continue;
            for (std::size_t i = b * BLOCK, end = std::min(count, i + BLOCK); i < end; ++i)
                if (kept[i]) write(i, slot++);
        }
    });
    return starts[blocks];
}

// --- AllOf ----------------------------------------------------------------------------------------

// Whether test(i) holds for every i of [0, count). Long ranges are tested on the workers, which stop
// early once one fails; short ones (below 16384) on the calling thread.
template <class Test>
bool AllOf(std::size_t count, const Test& test)
{
    constexpr std::size_t PARALLEL_COUNT = 16384;
    if (count < PARALLEL_COUNT) {
        for (std::size_t i = 0; i < count; ++i)
            if (!test(i)) return false;
        return true;
    }
    std::atomic<bool> failed{false};
    ParallelFor(count, [&](std::size_t begin, std::size_t end) {
        if (failed.load(std::memory_order_relaxed)) return;
        for (std::size_t i = begin; i < end; ++i) {
            if (!test(i)) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    return !failed.load();
}

// --- TaskGroup ------------------------------------------------------------------------------------

// Tasks run in parallel and waited for together. Run may be called from inside a running task of
// the same group (a build spawns its subtrees). Wait returns when every task, including those
// started by tasks, has ended, and rethrows the first exception one of them threw. Cancel makes the
// tasks that have not started yet skip their work. The group must be waited for before it goes.
class TaskGroup {
public:
    enum class Backend { TBB, THREADS };

#ifdef QM_PARALLEL_STD_THREADS
    static constexpr Backend DEFAULT_BACKEND = Backend::THREADS;
#else
    static constexpr Backend DEFAULT_BACKEND = Backend::TBB;
#endif

    explicit TaskGroup(Backend backend = DEFAULT_BACKEND) : m_backend(backend) {}
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    template <class F>
    void Run(F&& task)
    {
        if (m_backend == Backend::TBB) {
            m_tbb.run(std::forward<F>(task));
        } else {
            RunThread(std::function<void()>(std::forward<F>(task)));
        }
    }
    void Wait();
    void Cancel();

private:
    void RunThread(std::function<void()> task);

    Backend m_backend;
    tbb::task_group m_tbb;
    // std::thread back end, guarded by the pool's mutex: tasks submitted and not yet ended, the first
    // error, the cancel mark.
    std::size_t m_pending = 0;
    std::exception_ptr m_error;
    bool m_cancelled = false;
};

// --- Async ----------------------------------------------------------------------------------------

// Queues job() for the scheduler's workers and returns at once; no thread is created for it.
void Enqueue(std::function<void()> job);

// Whether the scheduler runs work on threads besides the calling one: false under a limit of one thread
// (tbb::global_control or the calling arena's concurrency). The std::thread back end always has them.
bool HasWorkers();

// fn() in the background, on the scheduler's workers: the future's get() returns its result (or
// rethrows its exception). When get() comes before any worker has taken fn up (all busy), the waiting
// thread runs fn itself, so a result is never waited for in vain; fn runs exactly once either way.
// Under a limit of one thread nothing is queued and get() runs fn: the scheduler calls in a worker
// past the limit for queued work, and that worker then also takes up the caller's parallel loops.
template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> Async(F&& fn)
{
    using R = std::invoke_result_t<std::decay_t<F>>;
    struct Job {
        explicit Job(F&& f) : task(std::forward<F>(f)) {}
        std::atomic<bool> claimed{false};
        std::packaged_task<R()> task;
        void RunOnce()
        {
            if (!claimed.exchange(true, std::memory_order_acq_rel)) task();
        }
    };
    auto job = std::make_shared<Job>(std::forward<F>(fn));
    std::future<R> result = job->task.get_future();
    if (HasWorkers()) Enqueue([job] { job->RunOnce(); });
    return std::async(std::launch::deferred, [job, result = std::move(result)]() mutable {
        job->RunOnce();
        return result.get();
    });
}

} // namespace parallel
