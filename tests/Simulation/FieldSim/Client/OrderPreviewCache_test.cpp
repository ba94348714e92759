/*
 * Checks that OrderPreviewCache calls its build function only when a field of OrderPreviewKey
 * differs from the key of the last build. The checks use the cache's build counter. Invalidate
 * forces the next Get to rebuild even when the key is the same.
 */
#include "Simulation/FieldSim/Client/OrderPreviewCache.h"

#include <gtest/gtest.h>

#include "support/EntityAt.h"

namespace {

TEST(OrderPreviewCache, RebuildsOnlyWhenWhatItShowsChanges) {
    const std::vector<PreviewDivision> divisions{{Formation({{0, 0}, {10, 0}}, 10, 1.0f), {5, 1}, 10, 0}};
    OrderPreviewCache cache;
    // The fields are the arrow, the selected divisions, a divisions version of 7 and the
    // deployment flag.
    OrderPreviewKey key{{{0, 0}, {10, 0}}, {E(1)}, 7, false};
    const Rect zones[] = {{-100, -100, 100, 100}};
    // The lambda reads key by reference, so each rebuild uses the arrow and flag of the current
    // step.
    auto build = [&] { return BuildOrderPreview(key.arrow, divisions, zones, key.deployment); };

    struct Step {
        const char* name;
        void (*change)(OrderPreviewKey&);
        u64 builds_after;
    };
    // Each step changes the key, then calls Get once. The count rises only when something in the
    // key differs. Swapping two selected divisions counts as a change, so the order of the
    // selection is part of the key.
    const Step steps[] = {
        {"first frame builds", [](OrderPreviewKey&) {}, 1},
        {"a still arrow reuses it", [](OrderPreviewKey&) {}, 1},
        {"and again", [](OrderPreviewKey&) {}, 1},
        {"the arrow moves", [](OrderPreviewKey& k) { k.arrow.b.x = 9; }, 2},
        {"the selection changes", [](OrderPreviewKey& k) { k.selection.push_back(ecs::make_entity(2, 0)); }, 3},
        {"the same selection in another order", [](OrderPreviewKey& k) { std::swap(k.selection[0], k.selection[1]); }, 4},
        {"a tick refreshed the divisions", [](OrderPreviewKey& k) { ++k.divisions_version; }, 5},
        {"deployment ended", [](OrderPreviewKey& k) { k.deployment = !k.deployment; }, 6},
        {"nothing changed", [](OrderPreviewKey&) {}, 6},
    };
    for (const Step& s : steps) {
        s.change(key);
        const OrderPreview& p = cache.Get(key, build);
        EXPECT_EQ(cache.GetBuildCount(), s.builds_after) << s.name;
        EXPECT_EQ(p.formations.size(), 1u) << s.name;
    }
    cache.Invalidate();
    cache.Get(key, build);
    // The key is the same as the last Get, so only Invalidate can account for the seventh build.
    EXPECT_EQ(cache.GetBuildCount(), 7u) << "a new drag never starts from the old preview";
}

}  // namespace
