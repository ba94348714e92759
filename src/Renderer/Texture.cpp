#include "Renderer/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>
#include <unistd.h>

#include <cstdio>

#include "Engine/Log.h"
#include "Engine/RegularFile.h"
#include "Renderer/ImageHeader.h"

Texture::Texture(std::string path, u32 id, i32 width, i32 height)
    : m_path(std::move(path)), m_id(id), m_width(width), m_height(height) {}

Texture::~Texture() {
    if (m_id != 0) glDeleteTextures(1, &m_id);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
    UploadedImage image;
    if (!LoadImageToGPU(path, image, error)) return nullptr;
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

const char* GLErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "an OpenGL error";
    }
}

// Forgets errors left by earlier calls, so the next check sees only the upload's own. Bounded: without
// a current context some drivers keep reporting an error.
void ClearGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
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

    ClearGLErrors();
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
    const GLenum upload_error = glGetError();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (converted) SDL_FreeSurface(converted);
    if (upload_error != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        image.error = std::string("OpenGL refused the upload (") + GLErrorName(upload_error) + ")";
        Log("RENDER ERROR: Image %s: %s\n", path.c_str(), image.error.c_str());
        return image;
    }
    image.id = id;

    Log("MOD INFO: Loaded Texture %s: width %i, height %i, format %s, OpenGL id %i\n", path.c_str(), image.width,
        image.height, image.format_name, static_cast<int>(image.id));
    return image;
}

i64 MaxTextureSide() {
    GLint side = 0;
    if (GLAD_GL_VERSION_1_0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? side : MAX_IMAGE_SIDE;
}

std::optional<std::string> CheckImageSize(i64 width, i64 height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1) return size + ", an image needs at least 1 x 1";
    const i64 side = MaxTextureSide();
    if (width > side || height > side) return size + ", the GPU takes at most " + std::to_string(side) + " per side";
    if (width * height > MAX_IMAGE_PIXELS)
        return size + ", more than the " + std::to_string(MAX_IMAGE_PIXELS) + " an image may have";
    return std::nullopt;
}

namespace {

// The decoder of exactly the format whose header was read, so that what decodes is what was checked.
SDL_Surface* Decode(SDL_RWops* source, ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG: return IMG_LoadPNG_RW(source);
        case ImageFormat::JPEG: return IMG_LoadJPG_RW(source);
        case ImageFormat::BMP: return IMG_LoadBMP_RW(source);
        case ImageFormat::QOI: return IMG_LoadQOI_RW(source);
        case ImageFormat::TGA: return IMG_LoadTGA_RW(source);
    }
    return nullptr;
}

// Opens, checks and decodes the image: the surface, or null with the reason, logged.
SDL_Surface* DecodeChecked(const std::string& path, std::string& reason) {
    const auto refuse = [&](std::string why) -> SDL_Surface* {
        reason = std::move(why);
        Log("RENDER ERROR: Image %s: %s\n", path.c_str(), reason.c_str());
        return nullptr;
    };
    int fd = -1;
    if (auto error = OpenRegularFile(path, fd)) return refuse(*error);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return refuse("cannot read the file");
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        return refuse("cannot read the file");
    }
    // Closes the file on every way out.
    const std::unique_ptr<SDL_RWops, int (*)(SDL_RWops*)> closer(source, SDL_RWclose);

    ImageHeader header;
    if (auto error = ReadImageHeader(source, path, header)) return refuse(*error);
    if (auto too_large = CheckImageSize(header.width, header.height))
        return refuse(std::string(ImageFormatName(header.format)) + " of " + *too_large);
    SDL_Surface* surface = SDL_RWseek(source, 0, RW_SEEK_SET) < 0 ? nullptr : Decode(source, header.format);
    if (!surface) {
        reason = std::string("decoder: ") + SDL_GetError();
        Log("RENDER ERROR: IMG_Load: %s\n", SDL_GetError());
        return nullptr;
    }
    // Should the decoder find another size than the header gave, it is checked all the same.
    if (auto too_large = CheckImageSize(surface->w, surface->h)) {
        SDL_FreeSurface(surface);
        return refuse(*too_large);
    }
    return surface;
}

}  // namespace

bool LoadImageToGPU(const std::string& path, UploadedImage& out, std::string* error) {
    std::string reason;
    if (SDL_Surface* surface = DecodeChecked(path, reason)) {
        UploadedImage image = UploadSurface(surface, path);
        SDL_FreeSurface(surface);
        if (image.error.empty()) {
            out = image;
            return true;
        }
        reason = image.error;
    }
    if (error) *error = reason;
    return false;
}
