/*
 * Tests SpriteSheetDB, which turns JSON sheet documents into registered sprite sheets with
 * per-animation frame ranges and an optional thumbnail. Document() builds a passing document that
 * each case edits, and ValidateJsonFields with SpriteSheetFieldSpecs is checked alongside Load to
 * compare their messages. Load refuses bad documents before touching the image. It then loads the
 * image through the TextureManager and checks values only the image can settle, and a refusal at
 * either stage leaves the registry and texture cache as they were. Register and AddSheet enter
 * sheets without a document, and a name seen before returns its first index.
 */
#include "Renderer/SpriteSheetDB.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Engine/JsonFields.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/TextureManager.h"
#include "support/GLContext.h"

namespace {

using nlohmann::json;

// A complete document: every animation and direction, frames numbered by position in the table, on a
// grid of 6 x 3 frames (the last cell runs to frame 17).
json Document(const std::string& image) {
    json def = {{"sheet", image}, {"cols", 6}, {"rows", 3}, {"animations", json::object()}};
    int at = 0;
    // Sixteen cells in animation-major order, so at runs 0–15 and lengths cycle 1, 2, 3.
    for (const char* animation : {"IDLE", "WALK", "ATTACK", "DIE"})
        for (const char* direction : {"RIGHT", "LEFT", "DOWN", "UP"}) {
            // E.g. WALK/LEFT is cell 5: start 5, length 1 + 5 % 3 = 3; DIE/UP is cell 15, length
            // 1.
            def["animations"][animation][direction] = {{"start", at}, {"length", 1 + at % 3}};
            ++at;
        }
    return def;
}

struct DocumentCase {
    const char* name;
    std::function<void(json&)> change;
    const char* field_check;  // ValidateJsonFields message, "" when the document passes it
    const char* load_error;   // what Load reports
};

// Shows the case's name in test names and failure output instead of its bytes.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class BadSheetDocument : public ::testing::TestWithParam<DocumentCase> {};

// Refused before any image is touched: the path names no file, nothing reaches the cache, and no
// GL context is needed.
TEST_P(BadSheetDocument, IsRefusedWithThePointer) {
    const DocumentCase& c = GetParam();
    // The image path names no file, so a case that got as far as the image would end as
    // IMAGE_FAILED. BAD_DOCUMENT therefore shows the refusal came first.
    json def = Document("no/such/image.png");
    c.change(def);
    const std::optional<std::string> check = ValidateJsonFields(def, SpriteSheetFieldSpecs());
    // The field check only reports missing fields. Cases with an empty field_check pass it and are
    // caught by Load's value checks alone.
    EXPECT_EQ(check.value_or(""), c.field_check);

    TextureManager textures;
    SpriteSheetDB db(&textures);
    const SheetLoad result = db.Load("SpriteSheets/x.json", def);
    EXPECT_EQ(result.status, SheetLoad::Status::BAD_DOCUMENT);
    EXPECT_EQ(result.error, c.load_error);
    // A refused document leaves nothing registered under its name.
    EXPECT_FALSE(db.FindIndex("SpriteSheets/x.json"));
    EXPECT_EQ(db.Size(), 0u);
    EXPECT_TRUE(textures.GetTextures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BadSheetDocument,
    ::testing::Values(
        DocumentCase{"NoSheet", [](json& d) { d.erase("sheet"); }, "missing required field: /sheet", "/sheet: missing"},
        DocumentCase{"NoRows", [](json& d) { d.erase("rows"); }, "missing required field: /rows", "/rows: missing"},
        DocumentCase{"NoLengthOfWalkUp", [](json& d) { d["animations"]["WALK"]["UP"].erase("length"); },
                     "missing required field: /animations/WALK/UP/length", "/animations/WALK/UP/length: missing"},
        DocumentCase{"ThumbnailWithoutLen", [](json& d) { d["thumbnail"] = {{"padding", 1}, {"start", 0}}; },
                     "missing required field: /thumbnail/len", "/thumbnail/len: missing"},
        DocumentCase{"ColumnsAsText", [](json& d) { d["cols"] = "4"; }, "", "/cols: expected a number"},
        DocumentCase{"ZeroColumns", [](json& d) { d["cols"] = 0; }, "", "/cols: must be at least 1"},
        DocumentCase{"ColumnsTruncatingToZero", [](json& d) { d["cols"] = 0.9; }, "", "/cols: must be at least 1"},
        DocumentCase{"NegativeRows", [](json& d) { d["rows"] = -3; }, "", "/rows: must be at least 1"},
        DocumentCase{"RowsTooLargeForAnInt", [](json& d) { d["rows"] = 1e12; }, "", "/rows: value out of range"},
        DocumentCase{"SheetAsNumber", [](json& d) { d["sheet"] = 5; }, "", "/sheet: expected a string"},
        DocumentCase{"ZeroLength", [](json& d) { d["animations"]["ATTACK"]["LEFT"]["length"] = 0; }, "",
                     "/animations/ATTACK/LEFT/length: must be at least 1"},
        DocumentCase{"LengthAsText", [](json& d) { d["animations"]["IDLE"]["RIGHT"]["length"] = "two"; }, "",
                     "/animations/IDLE/RIGHT/length: expected a number"},
        DocumentCase{"NegativeStart", [](json& d) { d["animations"]["IDLE"]["DOWN"]["start"] = -1; }, "",
                     "/animations/IDLE/DOWN/start: must be at least 0"},
        DocumentCase{"UnknownAnimation", [](json& d) { d["animations"]["RUN"] = json::object(); }, "",
                     "/animations/RUN: unknown animation"},
        DocumentCase{"UnknownDirectionIsEscaped", [](json& d) { d["animations"]["WALK"]["up/down"] = {{"start", 0}, {"length", 1}}; },
                     "", "/animations/WALK/up~1down: unknown direction"},
        DocumentCase{"LowerCaseAnimation", [](json& d) { d["animations"]["idle"] = json::object(); }, "",
                     "/animations/idle: unknown animation"},
        DocumentCase{"AnimationsAsArray", [](json& d) { d["animations"] = json::array(); },
                     "missing required field: /animations/IDLE",
                     "/animations: expected an object"},
        DocumentCase{"ZeroThumbnailLen", [](json& d) { d["thumbnail"] = {{"padding", 1}, {"start", 0}, {"len", 0}}; }, "",
                     "/thumbnail/len: must be at least 1"},
        DocumentCase{"NegativePadding", [](json& d) { d["thumbnail"] = {{"padding", -2}, {"start", 0}, {"len", 2}}; }, "",
                     "/thumbnail/padding: must be at least 0"}),
    [](const auto& info) { return info.param.name; });

// The field check refuses a document without "DIE" on that animation's own pointer, before any of
// its directions. Load alone still reads it (the cells it does not set stay {0, 0}): only the image
// stands between it and registration.
TEST(SpriteSheetDocument, LoadAloneAcceptsMissingCells) {
    json def = Document("no/such/image.png");
    def["animations"].erase("DIE");
    EXPECT_EQ(ValidateJsonFields(def, SpriteSheetFieldSpecs()).value_or(""), "missing required field: /animations/DIE");
    TextureManager textures;
    SpriteSheetDB db(&textures);
    const SheetLoad result = db.Load("a.json", def);
    // Reaching IMAGE_FAILED shows the document stage accepted the table without DIE. The error
    // carries the image path.
    EXPECT_EQ(result.status, SheetLoad::Status::IMAGE_FAILED);
    EXPECT_EQ(result.error, "no/such/image.png");
    EXPECT_TRUE(textures.GetTextures().empty());
}

TEST(SpriteSheetDocument, FieldCheckRequiresEveryPairInOrder) {
    const auto& specs = SpriteSheetFieldSpecs();
    // Five top-level specs, the last listing the pointers under /animations.
    ASSERT_EQ(specs.size(), 5u);
    EXPECT_EQ(specs[4].pointer, "/animations");
    // 52 = 4 animations × (1 animation pointer + 4 directions × 3 pointers: direction, start,
    // length).
    ASSERT_EQ(specs[4].dependents.size(), 52u);
    EXPECT_EQ(specs[4].dependents[0], "/animations/IDLE");
    EXPECT_EQ(specs[4].dependents[1], "/animations/IDLE/RIGHT");
    // IDLE takes indices 0–12: the animation, then RIGHT at 1, LEFT at 4, UP at 7 and DOWN at 10,
    // each followed by start and length. DIE ends the same way with DOWN at 49 and its length at
    // 51.
    EXPECT_EQ(specs[4].dependents[7], "/animations/IDLE/UP");
    EXPECT_EQ(specs[4].dependents[10], "/animations/IDLE/DOWN");
    EXPECT_EQ(specs[4].dependents[51], "/animations/DIE/DOWN/length");
    // The document Document() builds passes: the optional is empty.
    EXPECT_FALSE(ValidateJsonFields(Document("a.png"), specs));
}

TEST(SpriteSheetDBRegistry, RegistersSheetsWithoutImages) {
    TextureManager textures;
    SpriteSheetDB db(&textures);
    AnimationTable table{};
    // Only WALK/UP is set. Every other cell stays {0, 0}, so DIE/UP reads length 0 below.
    table[static_cast<size_t>(Animation::WALK)][static_cast<size_t>(Direction::UP)] = {8, 4};
    // This suite has no GL context. The sheets carry id 0 and nothing is uploaded, so the texture
    // cache stays empty.
    const i32 a = db.Register("SpriteSheets/a.json", std::make_shared<SpriteSheet>("a.png", 0, 64, 32, 4, 2), table,
                              SpriteSheetThumbnail{2, 4, 3});
    const i32 b = db.Register("SpriteSheets/b.json", std::make_shared<SpriteSheet>("b.png", 0, 16, 16, 1, 1));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Registering a known name returns its existing index and keeps the first sheet: a.png stays
    // and the size stays 2.
    EXPECT_EQ(db.Register("SpriteSheets/a.json", std::make_shared<SpriteSheet>("c.png", 0, 1, 1, 1, 1)), 0);
    EXPECT_EQ(db.Size(), 2u);
    EXPECT_EQ(db.GetSheetPtr(a)->GetPath(), "a.png");
    EXPECT_EQ(db.GetSheet(b)->GetColumnCount(), 1);
    EXPECT_EQ(db.GetAnimationRange(a, Animation::WALK, Direction::UP).start, 8);
    EXPECT_EQ(db.GetAnimationRange(a, Animation::WALK, Direction::UP).length, 4);
    EXPECT_EQ(db.GetAnimationRange(a, Animation::DIE, Direction::UP).length, 0);
    ASSERT_TRUE(db.GetThumbnail(a));
    EXPECT_EQ(db.GetThumbnail(a)->len, 3);
    // b was registered without a thumbnail.
    EXPECT_FALSE(db.GetThumbnail(b));
    EXPECT_EQ(db.FindIndex("SpriteSheets/b.json"), 1);
    EXPECT_FALSE(db.FindIndex("SpriteSheets/c.json"));
    EXPECT_EQ(db.GetNameIndex().size(), 2u);
    EXPECT_TRUE(textures.GetTextures().empty());
}

TEST(SpriteSheetDBRegistryDeathTest, ForeignIndexIsABrokenInvariant) {
    TextureManager textures;
    SpriteSheetDB db(&textures);
    // An empty registry has no index 0, and the lookup ends the process with this message.
    EXPECT_DEATH(db.GetSheetPtr(0), "invalid sprite sheet index");
}

class SpriteSheetDBLoad : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // Stops early when the base SetUp has skipped the test, so no image is written.
        if (IsSkipped()) return;
        m_image = m_dir.File("soldier.png");
        // A 64 × 32 opaque image. Cut 6 × 3 by Document(), the cells are 64 / 6 = 10 by 32 / 3 =
        // 10 pixels.
        rtest::SaveSolidPNG(m_image, 64, 32, 0xFF00FF00);
    }
    void TearDown() override {
        // The registry holds the address of m_textures, so it is destroyed first. Both are emptied
        // before the base fixture's TearDown runs.
        m_db.reset();
        m_textures.Clear();
        GLContextTest::TearDown();
    }
    rtest::ScratchDir m_dir;
    std::string m_image;
    TextureManager m_textures;
    // Held through a pointer so TearDown can destroy it at a chosen point. It keeps the address of
    // m_textures, which is declared and built before it.
    std::unique_ptr<SpriteSheetDB> m_db = std::make_unique<SpriteSheetDB>(&m_textures);
};

TEST_F(SpriteSheetDBLoad, IndicesFollowRegistrationAndFailedImagesStayOut) {
    EXPECT_EQ(m_db->Load("a.json", Document(m_image)).index, 0);
    EXPECT_EQ(m_db->Load("b.json", Document(m_image)).index, 1);
    const SheetLoad failed = m_db->Load("broken.json", Document(m_dir.File("missing.png")));
    EXPECT_EQ(failed.status, SheetLoad::Status::IMAGE_FAILED);
    EXPECT_EQ(failed.error, m_dir.File("missing.png"));
    // The failed image took no index, so c.json gets 2.
    EXPECT_EQ(m_db->Load("c.json", Document(m_image)).index, 2);
    EXPECT_FALSE(m_db->FindIndex("broken.json"));
    EXPECT_EQ(m_db->Size(), 3u);
    // The same name again: the first index, the document not read again.
    json changed = Document(m_image);
    changed["cols"] = "not read";
    // The cached entry answers, although "not read" in cols would otherwise be refused.
    const SheetLoad again = m_db->Load("b.json", changed);
    EXPECT_TRUE(again);
    EXPECT_EQ(again.index, 1);
    EXPECT_EQ(m_db->Size(), 3u);
}

// The image exists: a document refused for a value read after the image path must still leave the
// texture cache untouched, so a later valid document decodes the image itself.
TEST_F(SpriteSheetDBLoad, ARefusedDocumentLeavesNoTextureBehind) {
    const std::vector<std::pair<const char*, std::function<void(json&)>>> refusals = {
        {"unknown direction", [](json& d) { d["animations"]["WALK"]["NORTH"] = {{"start", 0}, {"length", 1}}; }},
        {"length of a string", [](json& d) { d["animations"]["DIE"]["UP"]["length"] = "3"; }},
        {"zero thumbnail frames", [](json& d) { d["thumbnail"] = {{"padding", 0}, {"start", 0}, {"len", 0}}; }},
        {"start out of range", [](json& d) { d["animations"]["IDLE"]["LEFT"]["start"] = 1e12; }},
    };
    for (const auto& [name, change] : refusals) {
        json def = Document(m_image);
        change(def);
        const SheetLoad result = m_db->Load("x.json", def);
        EXPECT_EQ(result.status, SheetLoad::Status::BAD_DOCUMENT) << name;
        // Checked after every case, so a leaked texture fails with that case's name.
        EXPECT_TRUE(m_textures.GetTextures().empty()) << name;
    }
    EXPECT_EQ(m_db->Size(), 0u);
    // A valid document under the same name then loads as index 0 and brings in the one texture.
    EXPECT_EQ(m_db->Load("x.json", Document(m_image)).index, 0);
    EXPECT_EQ(m_textures.GetTextures().size(), 1u);
}

// What only the sheet can judge is judged once it is loaded: every cell a pixel at least, every frame
// range and the thumbnail inside the sheet (a start near 2^31 overflowed the frame sum, a thumbnail
// padding of half a cell turned its frame inside out). The refusal names the pointer and the rule, and a
// sheet brought into the cache for the refused document goes again.
TEST_F(SpriteSheetDBLoad, ValuesBeyondTheSheetAreRefused) {
    // The 64 x 32 image cut 6 x 3: cells of 10 x 10 pixels, frames 0 to 17.
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string error;
    };
    // The numbers in the messages come from the 64 × 32 sheet. Its last frame is 6 × 3 − 1 = 17,
    // DIE/UP starts at 15 so at most 3 frames fit, and a thumbnail at 16 fits 2. Padding must stay
    // below half of a 10-pixel cell. 65536 × 65536 is 2^32 frames against a cap of 16384.
    const Case cases[] = {
        {"start past the last frame", [](json& d) { d["animations"]["IDLE"]["RIGHT"]["start"] = 18; },
         "/animations/IDLE/RIGHT/start: must be between 0 and 17, the sheet's last frame"},
        {"start near 2^31", [](json& d) { d["animations"]["ATTACK"]["UP"]["start"] = 2147483647; },
         "/animations/ATTACK/UP/start: must be between 0 and 17, the sheet's last frame"},
        {"length past the last frame", [](json& d) { d["animations"]["DIE"]["UP"]["length"] = 4; },
         "/animations/DIE/UP/length: must be between 1 and 3, the frames of the sheet from start 15"},
        {"thumbnail start past the grid", [](json& d) { d["thumbnail"] = {{"padding", 0}, {"start", 18}, {"len", 1}}; },
         "/thumbnail/start: must be between 0 and 17, the sheet's last frame"},
        {"thumbnail past the grid", [](json& d) { d["thumbnail"] = {{"padding", 0}, {"start", 16}, {"len", 3}}; },
         "/thumbnail/len: must be between 1 and 2, the frames of the sheet from start 16"},
        {"thumbnail padding of half a cell",
         [](json& d) { d["thumbnail"] = {{"padding", 5}, {"start", 0}, {"len", 1}}; },
         "/thumbnail/padding: must be between 0 and 4, below half a cell of 10 x 10 pixels"},
        {"more columns than pixels", [](json& d) { d["cols"] = 65; },
         "/cols: must be between 1 and 64, the image's width in pixels"},
        {"more rows than pixels", [](json& d) { d["rows"] = 33; },
         "/rows: must be between 1 and 32, the image's height in pixels"},
        {"grid of 2^32 frames", [](json& d) { d["cols"] = d["rows"] = 65536; },
         "/cols: cols x rows must be at most 16384 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json def = Document(m_image);
        c.change(def);
        // Every case reuses the name x.json. Nothing was registered, so each load starts afresh.
        const SheetLoad result = m_db->Load("x.json", def);
        EXPECT_EQ(result.status, SheetLoad::Status::BAD_DOCUMENT);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(m_textures.GetTextures().empty());
        // These refusals come after the image has been read, and still nothing is registered.
        EXPECT_EQ(m_db->Size(), 0u);
    }
    // A sheet a valid document brought stays when a later one on the same image is refused.
    ASSERT_TRUE(m_db->Load("a.json", Document(m_image)));
    json past = Document(m_image);
    past["animations"]["WALK"]["DOWN"]["start"] = 40;
    EXPECT_EQ(m_db->Load("b.json", past).error,
              "/animations/WALK/DOWN/start: must be between 0 and 17, the sheet's last frame");
    EXPECT_EQ(m_textures.GetTextures().size(), 1u);
    // Sheet 0 still has a nonzero GL id after the refused load.
    EXPECT_NE(m_db->GetSheetPtr(0)->GetID(), 0u);
}

// An image that cannot be loaded says why.
TEST_F(SpriteSheetDBLoad, AFailedImageGivesItsReason) {
    const SheetLoad missing = m_db->Load("a.json", Document(m_dir.File("missing.png")));
    EXPECT_EQ(missing.status, SheetLoad::Status::IMAGE_FAILED);
    EXPECT_EQ(missing.error, m_dir.File("missing.png"));
    // The reason carries the system's message, while error holds the path.
    EXPECT_EQ(missing.reason, "No such file or directory");
}

TEST_F(SpriteSheetDBLoad, DocumentsSharingAnImageShareTheFirstSheet) {
    json first = Document(m_image);
    first["cols"] = 6.9;  // reads as 6
    json second = Document(m_image);
    second["cols"] = 8;
    second["rows"] = 8;
    const i32 a = m_db->Load("a.json", first).index;
    const i32 b = m_db->Load("b.json", second).index;
    // The second document reuses the first sheet, so its 8 × 8 grid is ignored and 6 × 3 is
    // reported.
    EXPECT_EQ(m_db->GetSheetPtr(a), m_db->GetSheetPtr(b));
    EXPECT_EQ(m_db->GetSheetPtr(b)->GetColumnCount(), 6);
    EXPECT_EQ(m_db->GetSheetPtr(b)->GetRowCount(), 3);
    // One texture serves both documents.
    EXPECT_EQ(m_textures.GetTextures().size(), 1u);
}

TEST_F(SpriteSheetDBLoad, ReadsTheTableAndTheThumbnail) {
    json def = Document(m_image);
    def["thumbnail"] = {{"padding", 2}, {"start", 4}, {"len", 3}};
    const i32 with = m_db->Load("with.json", def).index;
    const i32 without = m_db->Load("without.json", Document(m_image)).index;
    ASSERT_TRUE(m_db->GetThumbnail(with));
    EXPECT_EQ(m_db->GetThumbnail(with)->padding, 2);
    EXPECT_EQ(m_db->GetThumbnail(with)->start, 4);
    EXPECT_EQ(m_db->GetThumbnail(with)->len, 3);
    EXPECT_FALSE(m_db->GetThumbnail(without));
    // Document() numbers the cells 0..15 in the order IDLE..DIE × RIGHT, LEFT, DOWN, UP.
    const AnimationRange attack_down = m_db->GetAnimationRange(with, Animation::ATTACK, Direction::DOWN);
    // ATTACK is the third animation and DOWN the third direction, so the cell is 2 × 4 + 2 = 10
    // with length 1 + 10 % 3 = 2.
    EXPECT_EQ(attack_down.start, 10);
    EXPECT_EQ(attack_down.length, 1 + 10 % 3);
    const AnimationRange idle_up = m_db->GetAnimationRange(with, Animation::IDLE, Direction::UP);
    // IDLE/UP is cell 0 × 4 + 3 = 3.
    EXPECT_EQ(idle_up.start, 3);
}

TEST_F(SpriteSheetDBLoad, AddSheetRegistersAnImageUnderItsPath) {
    const std::optional<i32> index = m_db->AddSheet(m_image, 2, 2);
    ASSERT_TRUE(index);
    // The image path itself serves as the name.
    EXPECT_EQ(m_db->FindIndex(m_image), index);
    // A second add for the same path returns the first index, whatever grid is asked for.
    EXPECT_EQ(m_db->AddSheet(m_image, 8, 8), index);
    // A sheet added without a table has zero-length ranges.
    EXPECT_EQ(m_db->GetAnimationRange(*index, Animation::WALK, Direction::LEFT).length, 0);
    // An image that cannot be loaded gives an empty optional.
    EXPECT_FALSE(m_db->AddSheet(m_dir.File("missing.png"), 2, 2));
}

}  // namespace
