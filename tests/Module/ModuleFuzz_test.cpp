// Random damage to the documents of a valid module: whatever a modder's editor or a broken download
// leaves behind, the load ends with an error text or succeeds, never crashes, and puts the working
// directory back. Deterministic (fixed seed), so a failure reproduces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Module/ModuleFixture.h"
#include "support/GLContext.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int ITERATIONS = 3000;

using Rng = std::mt19937;

size_t Below(Rng& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// Values that sit on the edges of what records accept.
json RandomValue(Rng& rng) {
    static const std::vector<json> pool = {
        0, 1, -1, 4, 65535, 65536, 1048575, 2147483647, 2147483648LL, -2147483649LL, 9223372036854775807LL,
        18446744073709551615ULL, 0.5, -2.5, 12.9, 1e10, 1e39, -1e39, 1e-45, true, false, nullptr, "", "../x.png",
        "/etc/passwd", "res/soldier.png", "res/arrow.png", "res/tiles.png", "Audio/menu.wav", "Items/Projectiles/arrow.json",
        "Items/MeleeWeapons/sword.json", "Items/RangedWeapons/bow.json", "Agents/soldier.json",
        "SpriteSheets/soldier.json", "ARCHERS", "IDLE", "RIGHT", "\xC3\xBF", json::array(), json::object(),
        json::array({1, "a", nullptr}), json{{"IDLE", json::object()}}, json{{"start", 0}, {"length", 0}}};
    return pool[Below(rng, pool.size())];
}

// Every pointer of the document, the root included.
void CollectPointers(const json& node, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    out.push_back(at);
    if (node.is_structured())
        for (const auto& item : node.items()) CollectPointers(item.value(), at / item.key(), out);
}

// One to three changes to the document's tree: a value replaced, a member removed or added.
std::string MutateStructure(const std::string& text, Rng& rng) {
    json doc = json::parse(text);
    const size_t changes = 1 + Below(rng, 3);
    for (size_t c = 0; c < changes; ++c) {
        std::vector<json::json_pointer> pointers;
        CollectPointers(doc, json::json_pointer(), pointers);
        const json::json_pointer at = pointers[Below(rng, pointers.size())];
        json& node = doc[at];
        switch (Below(rng, 4)) {
            case 0:
                node = RandomValue(rng);
                break;
            case 1:
                if (!at.empty()) {
                    json& parent = doc[at.parent_pointer()];
                    if (parent.is_object())
                        parent.erase(at.back());
                    else
                        parent.erase(static_cast<size_t>(std::stoul(at.back())));
                }
                break;
            case 2:
                if (node.is_object()) {
                    static const char* names[] = {"JUMP", "extra", "RIGHT", "sheet", "0", "", "~1"};
                    node[names[Below(rng, std::size(names))]] = RandomValue(rng);
                } else if (node.is_array()) {
                    node.push_back(RandomValue(rng));
                }
                break;
            default:
                node = json::array({node});  // one level deeper than expected
                break;
        }
    }
    return doc.dump(Below(rng, 2) ? 2 : -1);
}

// Damage to the bytes: flips, insertions, cut ranges, truncation, runaway nesting.
std::string MutateBytes(std::string text, Rng& rng) {
    // Now and then a well-formed document nested far deeper than any record (rare: it is slow to parse).
    if (Below(rng, 40) == 0) {
        const size_t depth = 50000 + Below(rng, 50000);
        return std::string(depth, '[') + text + std::string(depth, ']');
    }
    const size_t changes = 1 + Below(rng, 4);
    for (size_t c = 0; c < changes && !text.empty(); ++c) {
        const size_t at = Below(rng, text.size());
        switch (Below(rng, 5)) {
            case 0:
                text[at] = static_cast<char>(text[at] ^ (1 << Below(rng, 8)));
                break;
            case 1: {
                static const char pieces[] = "{}[]\",:0-.eE\\/ \n\xff";
                text.insert(at, 1, pieces[Below(rng, sizeof pieces - 1)]);
                break;
            }
            case 2:
                text.erase(at, 1 + Below(rng, 16));
                break;
            case 3:
                text.resize(at);
                break;
            default:
                text.insert(at, std::string(Below(rng, 5000), '['));
                break;
        }
    }
    return text;
}

// Replaces a file by removing it first: rewriting one in place makes ext4 flush it to disk on close.
void Replace(const fs::path& path, const std::string& bytes) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

class ModuleFuzzTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogCapture quiet;
        m_audio.Init();
    }
    void TearDown() override {
        m_audio.Shutdown();
        GLContextTest::TearDown();
    }
    Audio m_audio;
};

TEST_F(ModuleFuzzTest, DamagedDocumentsNeverCrashTheLoad) {
    const mtest::ModuleFiles valid = mtest::ValidModule();
    mtest::ScratchModuleDir dir;
    valid.Write(dir.Path());
    std::vector<std::string> documents;
    for (const auto& [path, bytes] : valid.files)
        if (fs::path(path).extension() == ".json") documents.push_back(path);

    const fs::path cwd = fs::current_path();
    Rng rng(20240611);
    int loaded = 0;
    for (int i = 0; i < ITERATIONS; ++i) {
        const std::string& path = documents[Below(rng, documents.size())];
        const std::string& original = valid.files.at(path);
        const std::string damaged = i % 3 == 0 ? MutateBytes(original, rng) : MutateStructure(original, rng);
        Replace(dir.Path() / path, damaged);

        std::optional<std::string> error;
        {
            Module module;
            LogCapture log;
            error = module.Load(dir.Path(), m_audio);
            mtest::ReleaseSounds(module, m_audio);
        }
        ASSERT_EQ(fs::current_path(), cwd) << path << ":\n" << damaged;
        if (error)
            ASSERT_FALSE(error->empty()) << path << ":\n" << damaged;
        else
            ++loaded;
        Replace(dir.Path() / path, original);
    }
    // Both outcomes occur: the damage is neither always fatal nor always harmless.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, ITERATIONS);
}

}  // namespace
