/*
 * Runs BakeOverview on a worker thread and hands its image back through a promise and future. Take
 * waits up to a deadline and moves the image out. The destructor sets m_stop, which the bake
 * polls, then joins the worker.
 */
#include "Simulation/FieldSim/Server/Map/MapOverviewBake.h"

#include <utility>

#include "Simulation/FieldSim/Server/Map/MapOverview.h"

MapOverviewBake::MapOverviewBake(const FieldMap& map) : m_start(std::chrono::steady_clock::now())
{
    std::promise<OverviewImage> promise;
    m_image = promise.get_future();
    // The lists and sheet images are captured by value; the sheets are read here on the calling
    // thread. m_stop is declared before m_worker, so it exists before the thread starts.
    m_worker = std::thread([this, lists = MapLists::Of(map), sheets = ReadMapSheets(map),
                            promise = std::move(promise)]() mutable {
        promise.set_value(BakeOverview(lists, sheets, m_stop));
    });
}

MapOverviewBake::~MapOverviewBake()
{
    m_stop.store(true, std::memory_order_relaxed);
    if (m_worker.joinable()) m_worker.join();
}

std::optional<OverviewImage> MapOverviewBake::Take(std::chrono::steady_clock::time_point deadline)
{
    // get() leaves the future invalid, so later calls return nullopt without waiting.
    if (!m_image.valid() || m_image.wait_until(deadline) != std::future_status::ready) return std::nullopt;
    return m_image.get();
}
