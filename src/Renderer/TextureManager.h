#pragma once
// The path-keyed cache through which the game data module loads every texture and sprite sheet once.
// Plain textures and sheets share one map; a sheet is stored as its Texture base.
#include <memory>
#include <string>
#include <unordered_map>

#include "Renderer/SpriteSheet.h"
#include "Renderer/Texture.h"

class TextureManager {
public:
    using Map = std::unordered_map<std::string, std::shared_ptr<Texture>>;

    // The cached entry, or a new load stored under path; null (nothing stored) when loading fails, with
    // the reason in `error` when one is given.
    std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error = nullptr);
    // The cached sheet keeps the grid of its first load, whatever grid this call asks for.
    // A path cached as a plain texture is not a sheet: that request fails (logged, null).
    std::shared_ptr<SpriteSheet> LoadSpriteSheet(const std::string& path, i32 column_count, i32 row_count,
                                                 std::string* error = nullptr);

    // Cached entries only; null with a warning when absent (or, for a sheet, not a sheet).
    std::shared_ptr<Texture> GetTexture(const std::string& path) const;
    std::shared_ptr<SpriteSheet> GetSpriteSheet(const std::string& path) const;

    const Map& GetTextures() const { return m_textures; }
    u64 Erase(const std::string& path);
    // Warns about every entry still shared elsewhere, then drops them all.
    void Clear();

private:
    Map m_textures;
};
