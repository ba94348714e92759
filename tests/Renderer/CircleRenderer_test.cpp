/*
 * Draws single circle instances through CircleRenderer and checks pixels: a parameterised suite
 * probes where a ring of radius 50 is lit for several inner-radius fractions, and one test checks
 * that opaque circles are depth tested.
 */
#include "Renderer/CircleRenderer.h"

#include <gtest/gtest.h>

#include "Renderer/FillInstances.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

constexpr u32 MAGENTA = 0xFFFF00FF;

class CircleRendererTest : public GLContextTest {
protected:
    // Builds a one-record instance buffer through FillInstances, whose writer fills slot 0 and
    // reports one written, then draws it with the pixel camera over the WIDTH × HEIGHT target.
    void Draw(const CircleInstance& circle) {
        CircleInstanceBuffer buffer;
        FillInstances(buffer, 1, [&](std::span<CircleInstance> out) {
            out[0] = circle;
            return size_t{1};
        });
        m_renderer.Draw(rtest::PixelCamera(), buffer, {WIDTH, HEIGHT}, 0.0f, 0);
    }
    CircleRenderer m_renderer{"shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl"};
};

struct RingCase {
    const char* name;
    float param;
    int radius_probe;  // pixel centres radius_probe + 0.5 from the centre
    bool lit;
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class CircleRings : public CircleRendererTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(CircleRings, ParamIsTheInnerRadiusFraction) {
    const RingCase& c = GetParam();
    Draw(CircleInstance{{128, 128, 0}, 50.0f, c.param, MAGENTA});
    // Probing right along x and up along y puts both pixel centres radius_probe + 0.5 from (128,
    // 128); with param 0.9 the ring spans 45 to 50, so 47.5 is lit while 40.5, 0.5 and 53.5 are
    // not.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128 + c.radius_probe, 128), c.lit ? MAGENTA : BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 127 - c.radius_probe), c.lit ? MAGENTA : BLACK));
}

INSTANTIATE_TEST_SUITE_P(Rings, CircleRings,
                         ::testing::Values(RingCase{"RingOfTenPercent", 0.9f, 47, true},
                                           RingCase{"HoleInsideTheRing", 0.9f, 40, false},
                                           RingCase{"CentreOfARing", 0.9f, 0, false},
                                           RingCase{"OutsideTheRadius", 0.9f, 53, false},
                                           RingCase{"FullDisc", 0.0f, 0, true},
                                           RingCase{"ThinMarkerRingKeepsAPixel", 0.99f, 49, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CircleRendererTest, OpaqueCirclesAreDepthTested) {
    ASSERT_FALSE(m_renderer.IsTransparent());
    // Drawn first but at z 10, the smaller circle must survive the larger one at z 0 in the
    // centre, while 35.5 pixels out, beyond 30 but inside 40, the later green rim shows.
    Draw(CircleInstance{{128, 128, 10}, 30.0f, 0.0f, MAGENTA});
    Draw(CircleInstance{{128, 128, 0}, 40.0f, 0.0f, 0xFF00FF00});  // behind: only its rim shows
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 128), MAGENTA));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128 + 35, 128), 0xFF00FF00));
}

}  // namespace
