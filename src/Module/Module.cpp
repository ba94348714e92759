#include "Module/Module.h"

#include "Engine/Log.h"

Module::Module() : m_sprite_sheets(&m_textures) {}

std::optional<std::string> Module::Load(const std::filesystem::path& dir, Audio&) {
    return "Could not find module " + dir.string();
}

u32 Module::GetTextureID(const std::string& name) const {
    const auto texture = m_textures.GetTexture(name);
    if (texture) return texture->GetID();
    Log("MOD WARN: GetTextureID: Texture %s not found, returning 0\n", name.c_str());
    return 0;
}

void Module::DrawInfo() {}
