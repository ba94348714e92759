#pragma once
// A 2D texture on the GPU, always held by a shared pointer. A texture with id 0 has no upload:
// simulation code and tests build those without a GL context.
#include <memory>
#include <optional>
#include <string>

#include "Engine/Types.h"

struct SDL_Surface;

class Texture {
public:
    Texture(std::string path, u32 id, i32 width, i32 height);
    // Deletes the GL texture (when there is one), so the last reference must go while the context lives.
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes and uploads an image; null (logged) when it cannot be loaded (LoadImageToGPU), with the
    // reason in `error` when one is given.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string* error = nullptr);

    u32 GetID() const { return m_id; }
    i32 GetWidth() const { return m_width; }
    i32 GetHeight() const { return m_height; }
    const std::string& GetPath() const { return m_path; }

    // "{file = a.png, id = 3, width = 64, height = 32}"
    std::string ToString() const;

protected:
    std::string m_path;
    u32 m_id;
    i32 m_width;
    i32 m_height;
};

// What an upload produced: the texture name and size and the name of the source format used, or why
// OpenGL refused it.
struct UploadedImage {
    u32 id = 0;
    i32 width = 0;
    i32 height = 0;
    const char* format_name = "";
    std::string error;  // empty when the upload worked
};

// The most an image may ask for. Without a GL context to ask, a side may be as long as every OpenGL 4
// implementation takes; with one, as long as its GL_MAX_TEXTURE_SIZE. Whatever the GPU takes, one image
// decodes to at most 256 MiB (8192 × 8192 pixels of 4 bytes), far beyond any sprite sheet or tileset.
inline constexpr i64 MAX_IMAGE_SIDE = 16384;
inline constexpr i64 MAX_IMAGE_PIXELS = i64{64} << 20;

// The longest side the current context takes, MAX_IMAGE_SIDE without one.
i64 MaxTextureSide();

// Nothing when an image of width × height pixels may be decoded and uploaded, else why not, e.g.
// "30000 x 30000 pixels, the GPU takes at most 16384 per side".
std::optional<std::string> CheckImageSize(i64 width, i64 height);

// Uploads a decoded surface as a new GL texture (nearest filtering, clamped, one level) and logs
// the load line. Surfaces whose bytes are RGB(A) or BGR(A) go up as they are; every other pixel
// format is converted to RGBA first. The caller keeps (and frees) the surface. An upload OpenGL refuses
// leaves no texture: `error` says why, logged as "RENDER ERROR: Image <path>: <error>".
UploadedImage UploadSurface(SDL_Surface* surface, const std::string& path);

// Loads an image file: opened only when it is a regular file (a FIFO would block), its size read from
// its header and checked (CheckImageSize) before it is decoded, then decoded and uploaded. False when
// any step fails, with the reason in `error` (the system's text for the open, "Not a regular file
// (a FIFO)", what ReadImageHeader or CheckImageSize says, "decoder: <its text>", or OpenGL's refusal),
// logged as "RENDER ERROR: Image <path>: <reason>" ("RENDER ERROR: IMG_Load: <text>" for the decoder).
bool LoadImageToGPU(const std::string& path, UploadedImage& out, std::string* error = nullptr);
