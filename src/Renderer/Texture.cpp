#include "Renderer/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include "Engine/Log.h"

Texture::Texture(std::string path, u32 id, i32 width, i32 height)
    : m_path(std::move(path)), m_id(id), m_width(width), m_height(height) {}

Texture::~Texture() {
    if (m_id != 0) glDeleteTextures(1, &m_id);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    UploadedImage image;
    if (!LoadImageToGPU(path, image)) return nullptr;
    return std::make_shared<Texture>(path, image.id, image.width, image.height);
}

std::string Texture::ToString() const {
    return "{file = " + m_path + ", id = " + std::to_string(m_id) + ", width = " + std::to_string(m_width) +
           ", height = " + std::to_string(m_height) + "}";
}

namespace {

struct SourceFormat {
    GLenum format;
    const char* name;
    int bytes;
};

// The formats whose bytes in memory already are R,G,B(,A) or B,G,R(,A): uploaded without conversion.
bool DirectFormat(Uint32 pixel_format, SourceFormat& out) {
    switch (pixel_format) {
        case SDL_PIXELFORMAT_RGBA32: out = {GL_RGBA, "GL_RGBA", 4}; return true;
        case SDL_PIXELFORMAT_BGRA32: out = {GL_BGRA, "GL_BGRA", 4}; return true;
        case SDL_PIXELFORMAT_RGB24: out = {GL_RGB, "GL_RGB", 3}; return true;
        case SDL_PIXELFORMAT_BGR24: out = {GL_BGR, "GL_BGR", 3}; return true;
        default: return false;
    }
}

// Largest unpack alignment (8, 4, 2 or 1) that the row pitch is a multiple of.
GLint AlignmentFor(int pitch) {
    for (GLint a : {8, 4, 2}) {
        if (pitch % a == 0) return a;
    }
    return 1;
}

}  // namespace

UploadedImage UploadSurface(SDL_Surface* surface, const std::string& path) {
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    if (bytes_per_pixel != 3 && bytes_per_pixel != 4)
        Log("MOD WARN: Texture %s, unknown format please use RGB or RGBA\n", path.c_str());

    SourceFormat source{};
    SDL_Surface* pixels = surface;
    SDL_Surface* converted = nullptr;
    if (!DirectFormat(surface->format->format, source) || surface->pitch % source.bytes != 0) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        source = {GL_RGBA, "GL_RGBA", 4};
        pixels = converted;
    }

    UploadedImage image;
    image.width = surface->w;
    image.height = surface->h;
    image.format_name = source.name;

    // No GL entry points loaded (a headless battle: the tick benchmark, the soak test): the image was
    // decoded for its size and stays without an upload, id 0, which draws nothing and deletes nothing.
    if (!GLAD_GL_VERSION_1_0) {
        if (converted) SDL_FreeSurface(converted);
        Log("MOD INFO: Loaded Texture %s: width %i, height %i, no OpenGL\n", path.c_str(), image.width, image.height);
        return image;
    }

    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (pixels) {
        const bool lock = SDL_MUSTLOCK(pixels);
        if (lock) SDL_LockSurface(pixels);
        // Rows are pitch bytes apart, which may be more than width × bytes per pixel.
        glPixelStorei(GL_UNPACK_ALIGNMENT, AlignmentFor(pixels->pitch));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels->pitch / source.bytes);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->w, pixels->h, 0, source.format, GL_UNSIGNED_BYTE,
                     pixels->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (lock) SDL_UnlockSurface(pixels);
    } else {
        // Conversion failed (out of memory): an empty texture of the right size, never a read past the pixels.
        Log("RENDER ERROR: SDL_ConvertSurfaceFormat: %s\n", SDL_GetError());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->w, surface->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (converted) SDL_FreeSurface(converted);
    image.id = id;

    Log("MOD INFO: Loaded Texture %s: width %i, height %i, format %s, OpenGL id %i\n", path.c_str(), image.width,
        image.height, image.format_name, static_cast<int>(image.id));
    return image;
}

bool LoadImageToGPU(const std::string& path, UploadedImage& out) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        Log("RENDER ERROR: IMG_Load: %s\n", SDL_GetError());
        return false;
    }
    out = UploadSurface(surface, path);
    SDL_FreeSurface(surface);
    return true;
}
