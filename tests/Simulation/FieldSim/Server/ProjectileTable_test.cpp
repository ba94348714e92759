/*
 * Tests a table of projectile records. Add appends a record and returns its index, and a map from
 * document path to index is pointed at the newest record for that path. Adding a path again moves
 * its key while the older record stays reachable by index. Lookups need the exact path, Get
 * returns copies, and an index never handed out ends the program.
 */
#include "Simulation/FieldSim/Server/ProjectileTable.h"

#include <gtest/gtest.h>

namespace {

// The scale is fixed, and only name, texture, weight and the landed flag vary between records.
ProjectileRecord Record(const char* name, u32 texture, float weight, bool draw_landed = true)
{
    ProjectileRecord r;
    r.name = name;
    r.texture = texture;
    r.scale = {0.5f, 1.5f};
    r.weight = weight;
    r.draw_landed = draw_landed;
    return r;
}

TEST(ProjectileTable, RecordsAreKeyedByDocumentPathAndIndexedInOrder)
{
    ProjectileTable table;
    EXPECT_EQ(table.Add("Items/Projectiles/arrow.json", Record("Arrow", 7, 0.5f)), 0u);
    EXPECT_EQ(table.Add("Items/Projectiles/bolt.json", Record("Arrow", 8, 0.9f)), 1u);

    // The key is the document's path, not the record's name (two records may share a name).
    EXPECT_EQ(table.FindID("Items/Projectiles/bolt.json"), 1u);
    // Lookup matches the exact path string only: not a record name, not different letter case, and
    // not backslashes.
    EXPECT_FALSE(table.FindID("Arrow"));
    EXPECT_FALSE(table.FindID("items/projectiles/arrow.json"));
    EXPECT_FALSE(table.Find("Items\\Projectiles\\arrow.json"));

    const auto bolt = table.Find("Items/Projectiles/bolt.json");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->texture, 8u);
    EXPECT_EQ(table.Get(0).texture, 7u);
    EXPECT_EQ(table.GetRecords().size(), 2u);
    EXPECT_EQ(table.GetIndexMap().size(), 2u);
}

TEST(ProjectileTable, AKeyAddedAgainPointsAtTheNewRecordAndKeepsTheOld)
{
    ProjectileTable table;
    table.Add("Items/Projectiles/arrow.json", Record("first", 1, 0.5f));
    // The index keeps growing: a repeated path gets index 1, not its old slot.
    EXPECT_EQ(table.Add("Items/Projectiles/arrow.json", Record("second", 2, 0.5f)), 1u);
    EXPECT_EQ(table.FindID("Items/Projectiles/arrow.json"), 1u);
    EXPECT_EQ(table.Find("Items/Projectiles/arrow.json")->name, "second");
    EXPECT_EQ(table.Get(0).name, "first");
    EXPECT_EQ(table.Size(), 2u);
    // There are two records but a single key, since the old record has lost its path entry.
    EXPECT_EQ(table.GetIndexMap().size(), 1u);
}

TEST(ProjectileTable, HandsOutCopies)
{
    ProjectileTable table;
    table.Add("a.json", Record("a", 1, 0.5f));
    ProjectileRecord copy = table.Get(0);
    copy.weight = 99.0f;
    EXPECT_EQ(table.Get(0).weight, 0.5f);
    // The stored weight is unchanged by editing the copy: 30 × 0.5 = 15.
    EXPECT_EQ(table.Get(0).MultiplyByWeight(30.0f), 15.0f);
}

TEST(ProjectileTableDeathTest, AnIndexNeverHandedOutEndsTheProgram)
{
    ProjectileTable table;
    table.Add("a.json", Record("a", 1, 0.5f));
    EXPECT_DEATH(table.Get(1), "projectile index out of range");
}

} // namespace
