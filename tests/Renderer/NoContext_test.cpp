// Objects that own renderers and instance buffers are built by simulation code that runs without
// an OpenGL context. These tests run in a process where no GL entry point was ever loaded, so any
// GL call on these paths would crash.
#include <gtest/gtest.h>

#include <fstream>

#include "Renderer/ArrowRenderer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/FillInstances.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/QuadRenderer.h"
#include "Renderer/SpriteBatchRenderer.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheet.h"
#include "Renderer/Texture.h"
#include "Engine/Log.h"
#include "Renderer/RenderTestSupport.h"
#include "support/ImageHeaders.h"

namespace {

TEST(WithoutGLContext, RenderersAndBuffersAreBuiltAndDestroyed) {
    LineRenderer lines("shaders/line_vertex.glsl", "shaders/line_fragment.glsl");
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    SpriteBatchRenderer sprites("shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0);
    ArrowRenderer arrows("shaders/v2/ArrowVertex.glsl", "shaders/v2/ArrowFragment.glsl");
    CircleRenderer circles("shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl");
    SpriteRenderer instanced("shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl");
    SpriteRenderer moved(std::move(instanced));
    ArrowInstanceBuffer arrow_buffer;
    CircleInstanceBuffer circle_buffer;
    auto batch = SpriteInstanceBatch::Create();
    auto list = SpriteBatchList::Create();
    list->Acquire(3);
    EXPECT_FALSE(arrow_buffer.HasGLObjects());
    EXPECT_FALSE(list->GetBatches()[3].HasGLObjects());
}

TEST(WithoutGLContext, QueuesFillUpToTheirThresholds) {
    LineRenderer lines("shaders/line_vertex.glsl", "shaders/line_fragment.glsl");
    lines.AddLine(Line({0, 0, 0}, 0.0f, 1.0f, 0xFFFFFFFF));
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    quads.AddRotatedRect({0, 0, 0}, 1, 1, 0, 0xFFFFFFFF);
    quads.AddQuad({0, 0, 0}, 1, 1, 0, 0xFFFFFFFF, 12);
    const SpriteSheet sheet("sheet.png", 0, 64, 32, 4, 2);
    SpriteBatchRenderer sprites("shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0);
    sprites.AddSprite({0, 0, 0}, 1, 1, 0, 0xFFFFFFFF, 3, &sheet);
    EXPECT_EQ(lines.GetQueuedCount(), 1u);
    EXPECT_EQ(quads.GetQueuedCount(), 2u);
    EXPECT_EQ(sprites.GetQueuedCount(), 1u);
}

TEST(WithoutGLContext, FillingNothingTouchesNoGL) {
    CircleInstanceBuffer circles;
    bool called = false;
    const FillResult result = FillInstances(circles, 0, [&](std::span<CircleInstance>) {
        called = true;
        return size_t{0};
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(circles.GetCount(), 0u);

    auto list = SpriteBatchList::Create();
    list->SetUsed(5);
    EXPECT_EQ(FillSpriteBatchList(*list, 0, [](SpriteDraw&) { return true; }), 0u);
    EXPECT_EQ(list->GetUsed(), 0u);
}

// A headless battle loads the module's images without GL: decoded for their size, never uploaded.
TEST(WithoutGLContext, ImagesLoadWithoutAnUpload) {
    LogCapture log;
    const std::shared_ptr<Texture> white = Texture::Load("Modules/Vanilla/res/textures/white.png");
    ASSERT_NE(white, nullptr) << log.Text();
    EXPECT_EQ(white->GetID(), 0u);
    EXPECT_GT(white->GetWidth(), 0);
    EXPECT_GT(white->GetHeight(), 0);
    EXPECT_EQ(Texture::Load("Modules/Vanilla/no_such_image.png"), nullptr);
}

// With no GPU to ask, an image may have as long a side as every OpenGL 4 implementation takes, and
// the same pixel budget as ever.
TEST(WithoutGLContext, ImageSizesAreBoundedWithoutAGPUToAsk) {
    EXPECT_EQ(MaxTextureSide(), MAX_IMAGE_SIDE);
    rtest::ScratchDir dir;
    struct Case {
        const char* name;
        u32 width, height;
        std::string reason;
    };
    const Case cases[] = {
        {"wide.png", 16385, 1, "PNG of 16385 x 1 pixels, the GPU takes at most 16384 per side"},
        {"budget.png", 16384, 4097, "PNG of 16384 x 4097 pixels, more than the 67108864 an image may have"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.File(c.name), std::ios::binary) << imgbytes::PngHeader(c.width, c.height);
        LogCapture log;
        std::string why;
        EXPECT_EQ(Texture::Load(dir.File(c.name), &why), nullptr) << c.name;
        EXPECT_EQ(why, c.reason);
    }
}

}  // namespace
