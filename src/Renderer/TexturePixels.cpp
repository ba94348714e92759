/*
 * Copies a texture's level 0 back from the GPU into one u32 per texel, binding the texture only
 * for the read and unbinding it after.
 */
#include "Renderer/TexturePixels.h"

#include <glad/gl.h>

#include <cstddef>

#include "Renderer/Texture.h"

std::vector<u32> ReadTexturePixels(const Texture& texture)
{
    if (texture.GetID() == 0 || texture.GetWidth() <= 0 || texture.GetHeight() <= 0) return {};
    std::vector<u32> texels(static_cast<std::size_t>(texture.GetWidth()) * static_cast<std::size_t>(texture.GetHeight()));
    glBindTexture(GL_TEXTURE_2D, texture.GetID());
    // Each row of 4-byte texels is a multiple of 4 bytes long, so this alignment puts no padding
    // between rows in the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}
