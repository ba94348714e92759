#pragma once
// The order preview packs the selected divisions onto the arrow and fits their formations, too much to
// redo every frame while the player holds the arrow still. It is rebuilt only when what it depends on
// changes: the arrow, the selection, the division copies it reads (refreshed after each tick) and the
// deployment stage.
#include <utility>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Client/OrderPreview.h"

struct OrderPreviewKey {
    Segment arrow;                        // the running arrow
    std::vector<ecs::entity> selection;   // m_selected_div_ids
    u64 divisions_version = 0;  // bumped whenever the selected divisions' copies are refreshed
    bool deployment = false;              // m_show_deployment

    bool operator==(const OrderPreviewKey& other) const {
        return arrow.a == other.arrow.a && arrow.b == other.arrow.b && selection == other.selection &&
               divisions_version == other.divisions_version && deployment == other.deployment;
    }
};

class OrderPreviewCache {
public:
    // The preview for `key`; `build()` (returning an OrderPreview) runs only when the key differs from the
    // last one.
    template <class Build>
    const OrderPreview& Get(const OrderPreviewKey& key, Build&& build) {
        if (!m_valid || !(key == m_key)) {
            m_preview = std::forward<Build>(build)();
            m_key = key;
            m_valid = true;
            ++m_builds;
        }
        return m_preview;
    }

    // Forget the preview (the drag ended), so a new drag never starts from a stale one.
    void Invalidate() { m_valid = false; }
    // How many times the preview was built; for tests and the debug view.
    u64 GetBuildCount() const { return m_builds; }

private:
    OrderPreviewKey m_key;
    OrderPreview m_preview;
    bool m_valid = false;
    u64 m_builds = 0;
};
