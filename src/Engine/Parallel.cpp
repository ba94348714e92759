#include "Engine/Parallel.h"

#include <algorithm>

#include <oneapi/tbb/global_control.h>

namespace parallel {

std::size_t ThreadWorkerCount()
{
    const std::size_t limit = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(2, limit);
}

TaskGroup::~TaskGroup()
{
    // A group left without Wait (an exception on the way out) must still not leave threads behind.
    if (m_backend == Backend::THREADS) {
        try {
            Wait();
        } catch (...) {
        }
    }
}

void TaskGroup::RunThread(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back([this, task = std::move(task)] {
        {
            std::lock_guard inner(m_mutex);
            if (m_cancelled) return;
        }
        try {
            task();
        } catch (...) {
            std::lock_guard inner(m_mutex);
            if (!m_error) m_error = std::current_exception();
            m_cancelled = true;
        }
    });
}

void TaskGroup::Wait()
{
    if (m_backend == Backend::TBB) {
        m_tbb.wait();
        return;
    }
    // Tasks may start more tasks while we join: take the list until it stays empty.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty()) break;
        for (auto& t : threads) t.join();
    }
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        error = std::exchange(m_error, nullptr);
        m_cancelled = false;
    }
    if (error) std::rethrow_exception(error);
}

void TaskGroup::Cancel()
{
    if (m_backend == Backend::TBB) {
        m_tbb.cancel();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
}

} // namespace parallel
