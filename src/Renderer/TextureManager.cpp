/*
 * Loads each texture and sprite sheet at most once per path and hands out shared pointers to the
 * cached object. Both Load methods look in the one map first and store only a successful load, so
 * a path that failed is tried again on the next call. A sheet is stored through its Texture base
 * and recovered with a dynamic cast, which is how a path cached as a plain texture is told apart
 * from a sheet. Erase and Clear drop only the cache's reference; a texture lives on while any
 * caller still holds it.
 */
#include "Renderer/TextureManager.h"

#include "Engine/Log.h"

std::shared_ptr<Texture> TextureManager::LoadTexture(const std::string& path, std::string* error) {
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second;
    std::shared_ptr<Texture> texture = Texture::Load(path, error);
    if (texture) m_textures.emplace(path, texture);
    return texture;
}

std::shared_ptr<SpriteSheet> TextureManager::LoadSpriteSheet(const std::string& path, i32 column_count,
                                                             i32 row_count, std::string* error) {
    if (auto it = m_textures.find(path); it != m_textures.end()) {
        // A null cast means the entry was loaded as a plain Texture, so the request fails while
        // the entry stays cached.
        std::shared_ptr<SpriteSheet> sheet = std::dynamic_pointer_cast<SpriteSheet>(it->second);
        if (!sheet) {
            Log("RENDER ERROR: TextureManager: %s is loaded as a texture, not as a sprite sheet\n", path.c_str());
            if (error) *error = "loaded as a plain texture, not as a sprite sheet";
        }
        return sheet;
    }
    std::shared_ptr<SpriteSheet> sheet = SpriteSheet::Load(path, column_count, row_count, error);
    if (sheet) m_textures.emplace(path, sheet);
    return sheet;
}

std::shared_ptr<Texture> TextureManager::GetTexture(const std::string& path) const {
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second;
    Log("RENDER WARN: TextureManager: Texture %s not found returning nullptr\n", path.c_str());
    return nullptr;
}

std::shared_ptr<SpriteSheet> TextureManager::GetSpriteSheet(const std::string& path) const {
    if (auto it = m_textures.find(path); it != m_textures.end()) {
        if (auto sheet = std::dynamic_pointer_cast<SpriteSheet>(it->second)) return sheet;
    }
    Log("RENDER WARN: TextureManager: SpriteSheet %s not found returning nullptr\n", path.c_str());
    return nullptr;
}

// Returns 0 or 1, the number of entries removed.
u64 TextureManager::Erase(const std::string& path) { return m_textures.erase(path); }

void TextureManager::Clear() {
    for (const auto& [path, texture] : m_textures) {
        // The map holds one reference itself, so a count above 1 means a holder outside the cache.
        const long count = texture.use_count();
        if (count > 1)
            Log("RENDER WARN: TextureManager: %s ref count %lu > 1, potential leak\n", path.c_str(),
                static_cast<unsigned long>(count));
    }
    m_textures.clear();
}
