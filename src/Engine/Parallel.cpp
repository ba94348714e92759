/*
 * Holds the non-template parts of the parallel layer: the thread-limit query, the per-thread
 * affinity record, the std::thread pool, Enqueue and HasWorkers for whichever back end is compiled
 * in, and TaskGroup's thread back end. The pool is one lazily built singleton. Its job queue, and
 * the counters of ThreadFor and TaskGroup, are read and written only under its mutex, through
 * PoolSignal and PoolWaitUntil. A thread waiting on the pool runs queued jobs itself, so a job may
 * submit more jobs and wait for them.
 */
#include "Engine/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

namespace parallel {

std::size_t ThreadWorkerCount()
{
    const std::size_t limit = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(2, limit);
}

// --- ParallelForAffine ----------------------------------------------------------------------------

detail::LoopAffinity& detail::ThreadLoopAffinity()
{
    // thread_local gives each calling thread its own partitioner, so two threads' affine loops
    // never share one record.
    thread_local LoopAffinity affinity;
    return affinity;
}

// --- The std::thread pool -------------------------------------------------------------------------

namespace {

// Workers started on first use and joined at exit. One mutex guards the job queue and, through
// PoolSignal, every loop's and group's bookkeeping, so that a waiter sees the work it waits for.
class Pool {
public:
    static Pool& Get()
    {
        // A function-local static is built on the first Get, with thread-safe initialisation. Its
        // destructor at exit stops and joins the workers.
        static Pool pool;
        return pool;
    }

    void Submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void WaitUntil(const std::function<bool()>& done)
    {
        std::unique_lock lock(m_mutex);
        // done is re-evaluated under the lock after every job run and every wake. A change made
        // through Signal, which notifies all threads, is therefore seen.
        while (!done()) {
            if (!m_jobs.empty()) {
                RunOne(lock);
                continue;
            }
            m_wake.wait(lock);
        }
    }

    void Signal(const std::function<void()>& update)
    {
        {
            std::lock_guard lock(m_mutex);
            update();
        }
        m_wake.notify_all();
    }

private:
    Pool()
    {
        // hardware_concurrency may report 0 when unknown; the clamp then gives 2 workers.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
        for (unsigned i = 0; i < n; ++i) m_workers.emplace_back([this] { Work(); });
    }
    ~Pool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_workers) t.join();
    }

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_jobs.empty()) {
                RunOne(lock);
                continue;
            }
            // Queued jobs are drained before the stop mark is honoured, so nothing submitted
            // before exit is dropped.
            if (m_stopping) return;
            m_wake.wait(lock);
        }
    }

    // Takes the oldest job and runs it without the lock.
    void RunOne(std::unique_lock<std::mutex>& lock)
    {
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The lock must be released while the job runs. Jobs call Submit and Signal, which lock
        // the same mutex, and would deadlock otherwise.
        lock.unlock();
        job();
        lock.lock();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace

namespace detail {
void PoolSubmit(std::function<void()> job) { Pool::Get().Submit(std::move(job)); }
void PoolWaitUntil(const std::function<bool()>& done) { Pool::Get().WaitUntil(done); }
void PoolSignal(const std::function<void()>& update) { Pool::Get().Signal(update); }
} // namespace detail

// --- Async ----------------------------------------------------------------------------------------

void Enqueue(std::function<void()> job)
{
#ifdef QM_PARALLEL_STD_THREADS
    detail::PoolSubmit(std::move(job));
#else
    tbb::this_task_arena::enqueue(std::move(job));
#endif
}

bool HasWorkers()
{
#ifdef QM_PARALLEL_STD_THREADS
    return true;
#else
    // Both limits count: the global thread limit and the concurrency of the arena the caller is
    // in.
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1 &&
           tbb::this_task_arena::max_concurrency() > 1;
#endif
}

// --- TaskGroup ------------------------------------------------------------------------------------

TaskGroup::~TaskGroup()
{
    // A group left without Wait (an exception on the way out) must not leave tasks running on it.
    if (m_backend == Backend::THREADS) {
        // Wait rethrows a task's exception. Letting it escape a destructor would call
        // std::terminate, so it is swallowed here.
        try {
            Wait();
        } catch (...) {
        }
    }
}

void TaskGroup::RunThread(std::function<void()> task)
{
    // The count rises before the job is queued, so a Wait in between cannot see zero while the
    // task is still pending.
    detail::PoolSignal([this] { ++m_pending; });
    detail::PoolSubmit([this, task = std::move(task)] {
        bool cancelled = false;
        // The cancel mark is read once, as the task starts. A task already running when Cancel
        // comes finishes its work.
        detail::PoolSignal([&] { cancelled = m_cancelled; });
        std::exception_ptr error;
        if (!cancelled) {
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
        }
        // Only the first error is kept, and any error cancels the tasks not yet started. The
        // decrement happens in the same locked update, so Wait sees the error by the time pending
        // reaches zero.
        detail::PoolSignal([&] {
            if (error) {
                if (!m_error) m_error = error;
                m_cancelled = true;
            }
            --m_pending;
        });
    });
}

void TaskGroup::Wait()
{
    if (m_backend == Backend::TBB) {
        m_tbb.wait();
        return;
    }
    std::exception_ptr error;
    detail::PoolWaitUntil([&] {
        if (m_pending != 0) return false;
        // Read and reset under the pool's mutex: the group is ready for its next round.
        error = std::exchange(m_error, nullptr);
        m_cancelled = false;
        return true;
    });
    // The exception is rethrown after the pool's mutex has been released.
    if (error) std::rethrow_exception(error);
}

void TaskGroup::Cancel()
{
    if (m_backend == Backend::TBB) {
        m_tbb.cancel();
        return;
    }
    detail::PoolSignal([this] { m_cancelled = true; });
}

} // namespace parallel
