#pragma once
// The module's projectile definitions, by index and by key. The key is the module-relative path of
// the projectile's document ("Items/Projectiles/arrow.json"), the same text a ranged weapon's
// "projectile" names; a ranged weapon keeps the index. Filled while the module loads, read-only in
// battle.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"

struct ProjectileRecord {
    std::string name;               // display name
    u32 texture = 0;                // OpenGL id of the projectile image
    glm::vec2 scale{1.0f, 1.0f};    // sprite width and height, world units
    float weight = 0.0f;            // damage per unit of launch speed
    bool pierce = false;            // kept from the document; a projectile still damages one agent at most
    bool draw_landed = false;       // a shot that hits nobody stays lying where it landed

    // The damage of a shot launched at speed x (before truncation to whole points).
    float MultiplyByWeight(float x) const { return x * weight; }
};

class ProjectileTable {
public:
    ProjectileTable();

    // Appends a copy under the next index and points key at it. A key added again points at the new
    // record; the earlier record stays under its own index.
    u32 Add(const std::string& key, const ProjectileRecord& record);

    std::optional<u32> FindID(const std::string& key) const;
    std::optional<ProjectileRecord> Find(const std::string& key) const;
    // index must be one Add returned (checked: a bad one ends the program).
    ProjectileRecord Get(u32 index) const;

    const std::vector<ProjectileRecord>& GetRecords() const { return m_records; }
    const std::unordered_map<std::string, u32>& GetIndexMap() const { return m_index; }
    u32 Size() const { return static_cast<u32>(m_records.size()); }

private:
    std::unordered_map<std::string, u32> m_index;
    std::vector<ProjectileRecord> m_records;
};
