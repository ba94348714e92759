/*
 * Tests the Texture upload and file-loading path on a live GL context. UploadSurface gets a 3 x 2
 * image built in many SDL pixel formats and row pitches, and the result is read back from GL. The
 * checks cover colours, the reported GL format, the format warning, the log line, and the binding
 * and unpack state left behind. Texture::Load and SpriteSheet::Load are run on real files: five
 * formats decode, sizes are judged from headers before decoding, and bad paths fail with one
 * reason in both out-string and log. The GL texture dies with its last shared owner.
 */
#include "Renderer/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Engine/Log.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteSheet.h"
#include "support/FifoGuard.h"
#include "support/GLContext.h"
#include "support/ImageHeaders.h"

namespace {

// A 3 × 2 image (odd width, so 3-byte rows need padding): red, green, blue / white, black, yellow.
const std::vector<u32> IMAGE = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFF00FFFF};

struct UploadCase {
    const char* name;
    // SDL pixel format the test surface is built in.
    Uint32 format;
    int extra_pitch;  // bytes of padding after every row beyond what SDL chooses
    // GL format name UploadSurface is expected to report, after any conversion it performed.
    const char* expected_format;
    // Whether the "unknown format" warning must appear; the 16-bit and paletted cases expect it.
    bool expect_warning;
};

// gtest calls this to print a failing parameter, so failures show the case name instead of raw
// struct bytes.
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

// Builds the image in the given pixel format, with rows `extra_pitch` bytes longer than SDL's.
SDL_Surface* MakeSurface(const UploadCase& c, std::vector<u8>& storage) {
    // Surface with SDL's own pitch, used directly when no extra padding is asked for.
    SDL_Surface* natural = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, c.format);
    if (!natural) return nullptr;
    if (natural->format->palette) {
        SDL_Color colors[6];
        // IMAGE is 0xAABBGGRR, so the low byte is red: 0xFF0000FF gives red 0xFF, green 0 and blue
        // 0.
        for (int i = 0; i < 6; ++i)
            colors[i] = {static_cast<u8>(IMAGE[i] & 0xFF), static_cast<u8>(IMAGE[i] >> 8 & 0xFF),
                         static_cast<u8>(IMAGE[i] >> 16 & 0xFF), 255};
        SDL_SetPaletteColors(natural->format->palette, colors, 0, 6);
    }
    const int pitch = natural->pitch + c.extra_pitch;
    storage.assign(static_cast<size_t>(pitch) * 2, 0xAB);  // padding holds junk
    SDL_Surface* surface = natural;
    if (c.extra_pitch > 0) {
        // The padded surface borrows storage rather than copying it, so storage must outlive it;
        // the test keeps the vector alive until after SDL_FreeSurface.
        surface = SDL_CreateRGBSurfaceWithFormatFrom(storage.data(), 3, 2, natural->format->BitsPerPixel, pitch, c.format);
        // The borrowed-storage surface is created without the colours, so it shares the palette
        // filled above.
        if (natural->format->palette) SDL_SetSurfacePalette(surface, natural->format->palette);
    }
    const int bpp = surface->format->BytesPerPixel;
    for (int i = 0; i < 6; ++i) {
        const u32 rgba = IMAGE[static_cast<size_t>(i)];
        // Palette entries were set in IMAGE order, so a paletted pixel's value is simply its
        // index.
        const Uint32 value = surface->format->palette
                                 ? static_cast<Uint32>(i)
                                 : SDL_MapRGBA(surface->format, rgba & 0xFF, rgba >> 8 & 0xFF, rgba >> 16 & 0xFF, 0xFF);
        // Pixel i sits at row i / 3 and column i % 3; for example i = 4 is row 1, column 1, one
        // pitch plus one pixel in.
        u8* at = static_cast<u8*>(surface->pixels) + (i / 3) * surface->pitch + (i % 3) * bpp;
        if (bpp == 3) {
            // 24-bit formats keep their bytes in memory order whatever the host's byte order.
            std::memcpy(at, &value, 3);
        } else if (bpp == 4) {
            // SDL_MapRGBA packs into a native-endian Uint32, which is how 32-bit surfaces store
            // each pixel.
            std::memcpy(at, &value, 4);
        } else if (bpp == 2) {
            const u16 v16 = static_cast<u16>(value);
            std::memcpy(at, &v16, 2);
        } else {
            *at = static_cast<u8>(value);
        }
    }
    // natural is freed only when the padded surface replaced it; otherwise it is the surface
    // returned.
    if (surface != natural) SDL_FreeSurface(natural);
    return surface;
}

class TextureUpload : public GLContextTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(TextureUpload, GivesTheImageColours) {
    const UploadCase& c = GetParam();
    std::vector<u8> storage;
    SDL_Surface* surface = MakeSurface(c, storage);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    LogCapture log;
    // The name is used only in log lines; no file is read.
    const UploadedImage image = UploadSurface(surface, "img.png");
    SDL_FreeSurface(surface);
    ASSERT_NE(image.id, 0u);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_STREQ(image.format_name, c.expected_format);
    // 16-bit colour keeps 5 or 6 bits of a channel.
    const std::vector<u32> texels = rtest::ReadTexture(image.id, 3, 2);
    for (size_t i = 0; i < IMAGE.size(); ++i) EXPECT_TRUE(rtest::ColorNear(texels[i], IMAGE[i], 4)) << "texel " << i;
    EXPECT_EQ(log.Contains("MOD WARN: Texture img.png, unknown format please use RGB or RGBA\n"), c.expect_warning);
    EXPECT_TRUE(log.Contains("MOD INFO: Loaded Texture img.png: width 3, height 2, format " +
                             std::string(c.expected_format) + ", OpenGL id " + std::to_string(image.id) + "\n"))
        << log.Text();
    // The texture unit is left unbound and the unpack state as GL's default.
    GLint bound = -1, alignment = 0, row_length = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(row_length, 0);
    // The upload is not owned by any Texture object here, so the test deletes it before the
    // context is torn down.
    const GLuint id = image.id;
    glDeleteTextures(1, &id);
}

// Wide-row cases: 3 or 12 extra bytes are whole RGB or RGBA pixels and keep their GL format. One
// extra byte on BGR rows is not a whole pixel, and that case expects a GL_RGBA result, i.e. a
// conversion.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureUpload,
    ::testing::Values(UploadCase{"Rgba", SDL_PIXELFORMAT_RGBA32, 0, "GL_RGBA", false},
                      UploadCase{"Bgra", SDL_PIXELFORMAT_BGRA32, 0, "GL_BGRA", false},
                      UploadCase{"Rgb", SDL_PIXELFORMAT_RGB24, 0, "GL_RGB", false},
                      UploadCase{"Bgr", SDL_PIXELFORMAT_BGR24, 0, "GL_BGR", false},
                      // Four bytes with red high but not in B,G,R,A order: must be converted, not sent as BGRA.
                      UploadCase{"RgbxConverted", SDL_PIXELFORMAT_RGBX8888, 0, "GL_RGBA", false},
                      UploadCase{"XrgbConverted", SDL_PIXELFORMAT_XRGB8888, 0, "GL_RGBA", false},
                      UploadCase{"RgbaBytesReversedConverted", SDL_PIXELFORMAT_RGBA8888, 0, "GL_RGBA", false},
                      UploadCase{"SixteenBitsWarnedAndConverted", SDL_PIXELFORMAT_RGB565, 0, "GL_RGBA", true},
                      UploadCase{"PalettedWarnedAndConverted", SDL_PIXELFORMAT_INDEX8, 0, "GL_RGBA", true},
                      UploadCase{"RgbWideRows", SDL_PIXELFORMAT_RGB24, 3, "GL_RGB", false},
                      UploadCase{"RgbaWideRows", SDL_PIXELFORMAT_RGBA32, 12, "GL_RGBA", false},
                      UploadCase{"BgrRowsNotAWholePixel", SDL_PIXELFORMAT_BGR24, 1, "GL_RGBA", false}),
    [](const auto& info) { return info.param.name; });

class TextureFiles : public GLContextTest {
protected:
    rtest::ScratchDir m_dir;
};

TEST_F(TextureFiles, LoadsAPngAndDescribesItself) {
    const std::string path = m_dir.File("a.png");
    rtest::SavePNG(path, 3, 2, IMAGE);
    const auto texture = Texture::Load(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 3);
    EXPECT_EQ(texture->GetHeight(), 2);
    EXPECT_EQ(texture->GetPath(), path);
    EXPECT_EQ(rtest::ReadTexture(texture->GetID(), 3, 2), IMAGE);
    EXPECT_EQ(texture->ToString(), "{file = " + path + ", id = " + std::to_string(texture->GetID()) +
                                       ", width = 3, height = 2}");
}

// Pixel art: sampled nearest, clamped at the edges, one level; the GL texture goes with the last owner.
TEST_F(TextureFiles, SampledNearestAndDeletedWithTheirLastOwner) {
    const std::string path = m_dir.File("a.png");
    rtest::SavePNG(path, 3, 2, IMAGE);
    // A plain texture and a sprite sheet go through the same checks through shared_ptr<Texture>.
    std::shared_ptr<Texture> loaded[] = {Texture::Load(path), SpriteSheet::Load(path, 3, 2)};
    for (std::shared_ptr<Texture>& texture : loaded) {
        ASSERT_NE(texture, nullptr);
        const GLuint id = texture->GetID();
        const std::pair<GLenum, GLint> parameters[] = {
            {GL_TEXTURE_MIN_FILTER, GL_NEAREST}, {GL_TEXTURE_MAG_FILTER, GL_NEAREST}, {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
            {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_MAX_LEVEL, 0}};
        glBindTexture(GL_TEXTURE_2D, id);
        for (const auto& [name, value] : parameters) {
            GLint got = -1;
            glGetTexParameteriv(GL_TEXTURE_2D, name, &got);
            EXPECT_EQ(got, value) << "parameter 0x" << std::hex << name;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        std::shared_ptr<Texture> second_owner = texture;
        // With a second owner still alive, dropping the first must not delete the GL texture.
        texture.reset();
        EXPECT_TRUE(glIsTexture(id));
        second_owner.reset();
        EXPECT_FALSE(glIsTexture(id)) << "texture " << id << " outlived its object";
    }
}

TEST_F(TextureFiles, UndecodableImageGivesNull) {
    const std::string path = m_dir.File("broken.png");
    { std::ofstream(path) << "not an image"; }
    LogCapture log;
    std::string why;
    EXPECT_EQ(Texture::Load(path, &why), nullptr);
    EXPECT_EQ(why, "not a PNG, JPEG, BMP, QOI or TGA image");
    EXPECT_EQ(Texture::Load(m_dir.File("missing.png"), &why), nullptr);
    EXPECT_EQ(why, "No such file or directory");
    // SpriteSheet::Load takes a valid 2 x 2 grid here, so its only log line is the image error;
    // the exact three-line log shows that.
    EXPECT_EQ(SpriteSheet::Load(path, 2, 2), nullptr);
    EXPECT_EQ(log.Text(), "RENDER ERROR: Image " + path + ": not a PNG, JPEG, BMP, QOI or TGA image\n" +
                              "RENDER ERROR: Image " + m_dir.File("missing.png") + ": No such file or directory\n" +
                              "RENDER ERROR: Image " + path + ": not a PNG, JPEG, BMP, QOI or TGA image\n");
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps header bytes unaltered; the temporary stream flushes and closes at the end
    // of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every format whose size is read before decoding decodes to its pixels.
TEST_F(TextureFiles, EveryFormatWhoseSizeIsReadFirstLoads) {
    const u32 teal = 0xFF808000;  // 0xAABBGGRR
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0x00, 0x80, 0x80, 0xFF));
    ASSERT_EQ(SDL_SaveBMP(surface, m_dir.File("a.bmp").c_str()), 0);
    ASSERT_EQ(IMG_SaveJPG(surface, m_dir.File("a.jpg").c_str(), 100), 0);
    SDL_FreeSurface(surface);
    WriteBytes(m_dir.File("a.qoi"), imgbytes::Qoi(3, 2, teal));
    // The upper-case extension must load like the rest.
    WriteBytes(m_dir.File("a.TGA"), imgbytes::Tga(3, 2, teal));
    for (const char* name : {"a.bmp", "a.jpg", "a.qoi", "a.TGA"}) {
        SCOPED_TRACE(name);
        std::string why;
        const auto texture = Texture::Load(m_dir.File(name), &why);
        ASSERT_NE(texture, nullptr) << why;
        EXPECT_EQ(texture->GetWidth(), 3);
        EXPECT_EQ(texture->GetHeight(), 2);
        // JPEG is lossy even at quality 100, so texels are compared with a tolerance rather than
        // exactly.
        for (u32 texel : rtest::ReadTexture(texture->GetID(), 3, 2)) EXPECT_TRUE(rtest::ColorNear(texel, teal, 8));
    }
}

// What a header claims is judged before a byte of pixels is decoded: a file of a few bytes claiming
// 70000 x 70000 pixels would have the decoder ask for 18 GiB. Each refusal names the format and the bound;
// files that are no image say so (ImageHeader_test has every way a header can fail).
TEST_F(TextureFiles, ImagesAreJudgedByTheirHeaderBeforeDecoding) {
    const std::string gpu = std::to_string(MaxTextureSide());
    // budget.png needs each side of 8192 x 8193 to pass the GPU limit, so that the pixel budget is
    // what refuses it. 8192 x 8193 = 67117056 is over 67108864 = 8192 x 8192.
    ASSERT_GE(MaxTextureSide(), 8193) << "the pixel budget needs a GPU that takes 8193 pixels a side";
    const std::string per_side = " pixels, the GPU takes at most " + gpu + " per side";
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"huge.png", imgbytes::PngHeader(70000, 70000), "PNG of 70000 x 70000" + per_side},
        {"tall.png", imgbytes::PngHeader(1, 2000000000), "PNG of 1 x 2000000000" + per_side},
        {"budget.png", imgbytes::PngHeader(8192, 8193),
         "PNG of 8192 x 8193 pixels, more than the 67108864 an image may have"},
        {"none.png", imgbytes::PngHeader(0, 5), "PNG of 0 x 5 pixels, an image needs at least 1 x 1"},
        {"huge.jpg", imgbytes::JpegHeader(65000, 65000), "JPEG of 65000 x 65000" + per_side},
        {"huge.bmp", imgbytes::BmpHeader(40000, -40000), "BMP of 40000 x 40000" + per_side},
        {"huge.qoi", imgbytes::Qoi(100000, 1, 0, true), "QOI of 100000 x 1" + per_side},
        {"huge.tga", imgbytes::Tga(65535, 65535, 0, true), "TGA of 65535 x 65535" + per_side},
        {"cut.png", imgbytes::PngHeader(4, 4).substr(0, 12), "truncated or malformed PNG header"},
        {"empty.png", "", "empty file"},
        {"notes.png", "just some text", "not a PNG, JPEG, BMP, QOI or TGA image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(c.name);
        WriteBytes(path, c.bytes);
        LogCapture log;
        std::string why;
        EXPECT_EQ(Texture::Load(path, &why), nullptr);
        // The out-string reason and the single logged line carry the same text, so callers and the
        // log agree.
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(log.Text(), "RENDER ERROR: Image " + path + ": " + c.reason + "\n");
    }
}

// A decoder that fails after the header passed says what it found, and the file is named by the caller.
TEST_F(TextureFiles, ADecoderFailureGivesTheDecodersReason) {
    const std::string path = m_dir.File("cut_short.png");
    rtest::SaveSolidPNG(path, 16, 16, 0xFF00FF00);
    // 60 bytes keeps the PNG signature and IHDR chunk (33 bytes) but cuts the pixel data, so the
    // header check passes and the decoder fails.
    std::filesystem::resize_file(path, 60);
    LogCapture log;
    std::string why;
    EXPECT_EQ(Texture::Load(path, &why), nullptr);
    EXPECT_EQ(why.rfind("decoder: ", 0), 0u) << why;
    EXPECT_GT(why.size(), std::string("decoder: ").size());
    // The "decoder: " prefix is 9 characters; the log reports the rest under IMG_Load rather than
    // under the image path.
    EXPECT_TRUE(log.Contains("RENDER ERROR: IMG_Load: " + why.substr(9) + "\n")) << log.Text();
    EXPECT_FALSE(log.Contains("Loaded Texture"));
}

// A named pipe where an image should be: refused at once rather than waited on for ever.
TEST_F(TextureFiles, APipeIsNoImageAndIsNotWaitedOn) {
    const std::string pipe = m_dir.File("pipe.png");
    // Opening a FIFO for reading blocks until a writer appears, so the load runs inside
    // EndsWithoutWaitingOn with the pipe's path.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    LogCapture log;
    std::string why;
    std::shared_ptr<Texture> texture;
    EXPECT_TRUE(EndsWithoutWaitingOn({pipe}, [&] { texture = Texture::Load(pipe, &why); }));
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(why, "Not a regular file (a FIFO)");
    EXPECT_EQ(log.Text(), "RENDER ERROR: Image " + pipe + ": Not a regular file (a FIFO)\n");
}

// An upload OpenGL refuses leaves no texture and is no "Loaded Texture": the load fails, naming the image.
TEST_F(TextureFiles, AnUploadTheGPURefusesFailsTheLoad) {
    // One pixel wider than MaxTextureSide, so glTexImage2D rejects it with GL_INVALID_VALUE.
    const int too_wide = static_cast<int>(MaxTextureSide()) + 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, too_wide, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    LogCapture log;
    const UploadedImage image = UploadSurface(surface, "wide.png");
    SDL_FreeSurface(surface);
    EXPECT_EQ(image.id, 0u);
    EXPECT_EQ(image.error, "OpenGL refused the upload (GL_INVALID_VALUE)");
    EXPECT_TRUE(log.Contains("RENDER ERROR: Image wide.png: OpenGL refused the upload (GL_INVALID_VALUE)\n"))
        << log.Text();
    EXPECT_FALSE(log.Contains("Loaded Texture"));
    // UploadSurface read the GL error itself, leaving none pending for later GL calls.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the error was taken";
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TextureFiles, SheetDescribesItsGridAfterItsTexture) {
    // Built without a file; ToString nests the Texture description inside the grid fields.
    const SpriteSheet sheet("a.png", 3, 64, 32, 4, 2);
    EXPECT_EQ(sheet.ToString(), "{{file = a.png, id = 3, width = 64, height = 32}, column_count = 4, row_count = 2}");
}

TEST_F(TextureFiles, SheetLoadKeepsTheGrid) {
    const std::string path = m_dir.File("sheet.png");
    rtest::SaveSolidPNG(path, 64, 32, 0xFF00FF00);
    const auto sheet = SpriteSheet::Load(path, 4, 2);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->GetID(), 0u);
    EXPECT_EQ(sheet->GetColumnCount(), 4);
    EXPECT_EQ(sheet->GetRowCount(), 2);
    // 64 pixels across 4 columns gives 16-pixel cells.
    EXPECT_EQ(sheet->GetCellWidth(), 16);
}

}  // namespace
