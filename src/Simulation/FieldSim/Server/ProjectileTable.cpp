/*
 * Keeps the records in a vector, whose positions are their ids, and maps each key to one id. Find
 * goes through FindID, and Get returns a copy after checking the id.
 */
#include "Simulation/FieldSim/Server/ProjectileTable.h"

#include "Engine/Assert.h"

ProjectileTable::ProjectileTable() { m_index.max_load_factor(1.0f); }

u32 ProjectileTable::Add(const std::string& key, const ProjectileRecord& record)
{
    const u32 index = static_cast<u32>(m_records.size());
    m_records.push_back(record);
    // Assignment rather than insert, so a repeated key is redirected to this newest record.
    m_index[key] = index;
    return index;
}

std::optional<u32> ProjectileTable::FindID(const std::string& key) const
{
    const auto it = m_index.find(key);
    if (it == m_index.end()) return std::nullopt;
    return it->second;
}

std::optional<ProjectileRecord> ProjectileTable::Find(const std::string& key) const
{
    const auto id = FindID(key);
    if (!id) return std::nullopt;
    return m_records[*id];
}

ProjectileRecord ProjectileTable::Get(u32 index) const
{
    QM_ASSERT(index < m_records.size() && "projectile index out of range");
    return m_records[index];
}
