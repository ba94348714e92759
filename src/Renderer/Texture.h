#pragma once
// A 2D texture on the GPU, always held by a shared pointer. A texture with id 0 has no upload:
// simulation code and tests build those without a GL context.
#include <memory>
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

    // Decodes and uploads an image; null (logged) when it cannot be decoded.
    static std::shared_ptr<Texture> Load(const std::string& path);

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

// What an upload produced: the texture name and size and the name of the source format used.
struct UploadedImage {
    u32 id = 0;
    i32 width = 0;
    i32 height = 0;
    const char* format_name = "";
};

// Uploads a decoded surface as a new GL texture (nearest filtering, clamped, one level) and logs
// the load line. Surfaces whose bytes are RGB(A) or BGR(A) go up as they are; every other pixel
// format is converted to RGBA first. The caller keeps (and frees) the surface.
UploadedImage UploadSurface(SDL_Surface* surface, const std::string& path);

// IMG_Load followed by UploadSurface; empty (logged) when the image cannot be decoded.
bool LoadImageToGPU(const std::string& path, UploadedImage& out);
