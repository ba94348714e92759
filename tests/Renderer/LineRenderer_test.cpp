/*
 * Draws lines through LineRenderer with a pixel camera and reads pixels back: AddLine queues a
 * segment, Render draws the queue with a matrix and empties it, and reaching the capacity
 * threshold flushes the queue with the last matrix given by Render or SetMVP.
 */
#include "Renderer/LineRenderer.h"

#include <gtest/gtest.h>

#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

class LineRendererTest : public GLContextTest {
protected:
    LineRenderer m_lines{"shaders/line_vertex.glsl", "shaders/line_fragment.glsl"};
};

TEST_F(LineRendererTest, DrawsASegmentAndNothingBeyond) {
    // y 50.5 runs the line through the centres of row 50, so row 53 and x 10 and 210, past the
    // ends, stay black.
    m_lines.AddLine(Line{{{20.0f, 50.5f, 0.0f}, RED}, {{200.0f, 50.5f, 0.0f}, RED}});
    m_lines.Render(rtest::PixelCamera());
    EXPECT_EQ(m_lines.GetQueuedCount(), 0u);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 50), RED));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 53), BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(10, 50), BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(210, 50), BLACK));
}

TEST_F(LineRendererTest, LargerZIsInFrontWhateverTheOrder) {
    // Green at z 5 is queued before red at z 1; their crossing at (128, 100) must stay green.
    m_lines.AddLine(Line{{{128.5f, 20.0f, 5.0f}, GREEN}, {{128.5f, 200.0f, 5.0f}, GREEN}});
    m_lines.AddLine(Line{{{20.0f, 100.5f, 1.0f}, RED}, {{200.0f, 100.5f, 1.0f}, RED}});
    m_lines.Render(rtest::PixelCamera());
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 100), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(60, 100), RED));
}

TEST_F(LineRendererTest, AngleConstructorEndsAtLengthAlongTheAngle) {
    // An angle of about π/2 points along +y, so the end is (10 + 30 cos, 20 + 30 sin), about (10,
    // 50).
    const Line line({10.0f, 20.0f, 0.0f}, 1.5707964f, 30.0f, RED);
    EXPECT_NEAR(line.end.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(line.end.position.y, 50.0f, 1e-5f);
    EXPECT_EQ(line.start.color, RED);
    EXPECT_EQ(line.end.color, RED);
}

TEST_F(LineRendererTest, ReachingTheThresholdDrawsWithTheLastMatrix) {
    m_lines.Render(rtest::PixelCamera());  // the matrix later flushes use
    const Line hidden{{{-50.0f, -50.0f, 0.0f}, RED}, {{-40.0f, -50.0f, 0.0f}, RED}};
    // The filler lines lie at negative coordinates, off the target, so only the green line can
    // colour row 60.
    for (u32 i = 0; i + 1 < LineRenderer::MAX_CAPACITY; ++i) m_lines.AddLine(hidden);
    EXPECT_EQ(m_lines.GetQueuedCount(), LineRenderer::MAX_CAPACITY - 1);
    // This add reaches MAX_CAPACITY and flushes the whole queue.
    m_lines.AddLine(Line{{{20.0f, 60.5f, 0.0f}, GREEN}, {{200.0f, 60.5f, 0.0f}, GREEN}});
    EXPECT_EQ(m_lines.GetQueuedCount(), 0u);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 60), GREEN));
    m_lines.AddLine(hidden);
    EXPECT_EQ(m_lines.GetQueuedCount(), 1u);
}

TEST_F(LineRendererTest, ThresholdIsClampedAndALongerQueueStillDrawsWhole) {
    // SetCapacity clamps to at least 1 and at most MAX_CAPACITY.
    m_lines.SetCapacity(0);
    EXPECT_EQ(m_lines.GetCapacity(), 1u);
    m_lines.SetCapacity(1u << 20);
    EXPECT_EQ(m_lines.GetCapacity(), LineRenderer::MAX_CAPACITY);

    m_lines.SetMVP(rtest::PixelCamera());
    m_lines.SetCapacity(3);
    m_lines.AddLine(Line{{{20.0f, 30.5f, 0.0f}, RED}, {{200.0f, 30.5f, 0.0f}, RED}});
    m_lines.AddLine(Line{{{20.0f, 40.5f, 0.0f}, RED}, {{200.0f, 40.5f, 0.0f}, RED}});
    EXPECT_EQ(m_lines.GetQueuedCount(), 2u);
    m_lines.SetCapacity(1);  // below the queue: the next line draws all three
    m_lines.AddLine(Line{{{20.0f, 50.5f, 0.0f}, RED}, {{200.0f, 50.5f, 0.0f}, RED}});
    EXPECT_EQ(m_lines.GetQueuedCount(), 0u);
    for (int y : {30, 40, 50}) EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, y), RED)) << y;

    m_lines.SetCapacity(LineRenderer::MAX_CAPACITY);
    m_lines.AddLine(Line{{{20.0f, 70.5f, 0.0f}, GREEN}, {{200.0f, 70.5f, 0.0f}, GREEN}});
    // ClearQueue drops the green line undrawn, so the Render after it leaves row 70 black.
    m_lines.ClearQueue();
    m_lines.Render(rtest::PixelCamera());
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 70), BLACK));
}

}  // namespace
