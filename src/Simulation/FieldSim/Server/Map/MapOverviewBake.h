#pragma once
// The overview of a map (MapOverviewImage.h) baked on a worker thread, so that no frame waits for a
// large map's bake: the one of a 4096 × 4096 field with millions of objects takes seconds. The sheets
// are read back on the main thread, which holds the GL context, when the bake starts; the image is
// handed back to the main thread for the upload.
//
// The bake reads the map's lists where the map keeps them (MapLists): the map must outlive the bake,
// which its owner ensures by dropping the bake first. Dropping a bake that is still running asks it to
// stop and waits for the worker, which stops within a few milliseconds.
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

class MapOverviewBake {
public:
    // Reads the map's sheets (GL context current) and starts the bake.
    explicit MapOverviewBake(const FieldMap& map);
    ~MapOverviewBake();
    MapOverviewBake(const MapOverviewBake&) = delete;
    MapOverviewBake& operator=(const MapOverviewBake&) = delete;

    // The image, once the bake is done, waiting at most until the deadline for it; none before. The
    // image is handed over once: after it, nothing.
    std::optional<OverviewImage> Take(std::chrono::steady_clock::time_point deadline);

    // When the bake started.
    std::chrono::steady_clock::time_point GetStart() const { return m_start; }

private:
    std::chrono::steady_clock::time_point m_start;
    std::atomic<bool> m_stop{false};
    std::future<OverviewImage> m_image;
    std::thread m_worker;
};
