/*
 * Reads sprite-sheet documents into a registry of sheets, animation tables and thumbnails kept in
 * parallel by index. Load works in three stages: it reads and range-checks every value from the
 * JSON, loads the image through the TextureManager cache, then checks the grid, animations and
 * thumbnail against the loaded sheet, removing a sheet it newly cached if that check fails.
 * Register appends entries, and the getters assert that an index came from it.
 */
#include "Renderer/SpriteSheetDB.h"

#include <algorithm>

#include "Engine/Assert.h"
#include "Engine/JsonRead.h"
#include "Renderer/TextureManager.h"

using nlohmann::json;
using Pointer = json::json_pointer;

const std::vector<JsonFieldSpec>& SpriteSheetFieldSpecs() {
    // Built once on the first call and shared by every later caller.
    static const std::vector<JsonFieldSpec> specs = [] {
        std::vector<JsonFieldSpec> list = {
            {"/sheet", true, {}},
            {"/cols", true, {}},
            {"/rows", true, {}},
            {"/thumbnail", false, {"/thumbnail/padding", "/thumbnail/start", "/thumbnail/len"}},
        };
        // For each of the four animations: its pointer, then per direction the direction pointer
        // and its start and length pointers, 52 dependents in all.
        JsonFieldSpec animations{"/animations", true, {}};
        for (const char* animation : {"IDLE", "WALK", "ATTACK", "DIE"}) {
            const std::string a = std::string("/animations/") + animation;
            animations.dependents.push_back(a);
            for (const char* direction : {"RIGHT", "LEFT", "UP", "DOWN"}) {
                const std::string d = a + "/" + direction;
                animations.dependents.push_back(d);
                animations.dependents.push_back(d + "/start");
                animations.dependents.push_back(d + "/length");
            }
        }
        list.push_back(std::move(animations));
        return list;
    }();
    return specs;
}

namespace {

SheetLoad Refuse(std::string error) {
    SheetLoad result;
    result.status = SheetLoad::Status::BAD_DOCUMENT;
    result.error = std::move(error);
    return result;
}

// Reads an integer at pointer that must be at least `minimum`; the error names the pointer.
std::optional<std::string> ReadAtLeast(const json& doc, const Pointer& pointer, i32 minimum, i32& out) {
    // ReadNumber's own error is returned unchanged; only a value read without error is compared
    // with minimum.
    if (auto error = ReadNumber<i32>(doc, pointer, out)) return error;
    if (out < minimum) return pointer.to_string() + ": must be at least " + std::to_string(minimum);
    return std::nullopt;
}

std::optional<std::string> ReadAnimations(const json& def, AnimationTable& table) {
    const Pointer root("/animations");
    if (!def.contains(root)) return root.to_string() + ": missing";
    const json& animations = def.at(root);
    if (!animations.is_object()) return root.to_string() + ": expected an object";
    // The first problem met in the document's order is returned: an unknown animation or direction
    // name, a value that is not an object, or a bad start or length.
    for (const auto& [animation_name, directions] : animations.items()) {
        const Pointer animation_pointer = root / animation_name;
        const std::optional<Animation> animation = FindAnimation(animation_name);
        if (!animation) return animation_pointer.to_string() + ": unknown animation";
        if (!directions.is_object()) return animation_pointer.to_string() + ": expected an object";
        for (const auto& [direction_name, range] : directions.items()) {
            const Pointer direction_pointer = animation_pointer / direction_name;
            const std::optional<Direction> direction = FindDirection(direction_name);
            if (!direction) return direction_pointer.to_string() + ": unknown direction";
            AnimationRange cell;
            // Both numbers are read through full pointers from the document root, so errors name
            // paths such as /animations/WALK/LEFT/start.
            if (auto error = ReadAtLeast(def, direction_pointer / "start", 0, cell.start)) return error;
            if (auto error = ReadAtLeast(def, direction_pointer / "length", 1, cell.length)) return error;
            // Pairs the document leaves out keep the zero range the caller's table started with.
            table[static_cast<size_t>(*animation)][static_cast<size_t>(*direction)] = cell;
        }
    }
    return std::nullopt;
}

// "<pointer>: must be between <lo> and <hi>, <why>".
std::string Between(const Pointer& pointer, i64 lo, i64 hi, const std::string& why) {
    return pointer.to_string() + ": must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", " +
           why;
}

// A frame range of the document (already read, so start >= 0 and length >= 1) within the sheet's frames.
std::optional<std::string> CheckRange(const Pointer& at, const char* start_key, const char* length_key, i64 start,
                                      i64 length, i64 frames) {
    // Example with 8 frames: start 8 gives "start: must be between 0 and 7"; start 6 with length 3
    // ends at 9 > 8 and asks for a length between 1 and 2.
    if (start >= frames) return Between(at / start_key, 0, frames - 1, "the sheet's last frame");
    if (start + length > frames)
        return Between(at / length_key, 1, frames - start,
                       "the frames of the sheet from start " + std::to_string(start));
    return std::nullopt;
}

// Every frame range and the thumbnail of a read document against the sheet it was cut from.
std::optional<std::string> CheckAgainstSheet(const json& def, const AnimationTable& table,
                                             const std::optional<SpriteSheetThumbnail>& thumbnail,
                                             const SpriteSheet& sheet) {
    const i64 frames = sheet.GetFrameCount();
    // Every pair the document gave, in the order it was read (cells it did not give stay {0, 0}).
    for (const auto& [animation_name, directions] : def.at("animations").items()) {
        const Pointer animation_pointer = Pointer("/animations") / animation_name;
        for (const auto& [direction_name, range] : directions.items()) {
            const AnimationRange cell = table[static_cast<size_t>(*FindAnimation(animation_name))]
                                             [static_cast<size_t>(*FindDirection(direction_name))];
            if (auto error = CheckRange(animation_pointer / direction_name, "start", "length", cell.start, cell.length,
                                        frames))
                return error;
        }
    }
    if (!thumbnail) return std::nullopt;
    const Pointer at("/thumbnail");
    if (auto error = CheckRange(at, "start", "len", thumbnail->start, thumbnail->len, frames)) return error;
    // Padding is judged against the smaller cell side: a 16 x 12 cell gives 12, so padding 6 (12
    // over both sides) is refused and the message allows 0 to 5.
    const i64 cell = std::min(sheet.GetCellWidth(), sheet.GetCellHeight());
    if (2 * i64{thumbnail->padding} >= cell)
        return Between(at / "padding", 0, (cell - 1) / 2,
                       "below half a cell of " + std::to_string(sheet.GetCellWidth()) + " x " +
                           std::to_string(sheet.GetCellHeight()) + " pixels");
    return std::nullopt;
}

}  // namespace

SpriteSheetDB::SpriteSheetDB(TextureManager* textures) : m_textures(textures) {}

SheetLoad SpriteSheetDB::Load(const std::string& name, const json& def) {
    // A registered name returns its index, with status LOADED, before any field is read, so a
    // different document under the same name is ignored.
    if (auto index = FindIndex(name)) {
        SheetLoad result;
        result.index = *index;
        return result;
    }

    i32 rows = 0;
    i32 cols = 0;
    std::string path;
    // Fields are read in this order, and the first failure is the one reported.
    if (auto error = ReadAtLeast(def, Pointer("/rows"), 1, rows)) return Refuse(*error);
    if (auto error = ReadAtLeast(def, Pointer("/cols"), 1, cols)) return Refuse(*error);
    if (auto error = ReadString(def, Pointer("/sheet"), path)) return Refuse(*error);
    // The frame count is bounded before the image is loaded, so an oversized grid costs no upload.
    if (auto error = CheckGridFrames(cols, rows, "")) return Refuse(*error);

    AnimationTable table{};
    if (auto error = ReadAnimations(def, table)) return Refuse(*error);

    std::optional<SpriteSheetThumbnail> thumbnail;
    if (def.is_object() && def.contains("thumbnail")) {
        SpriteSheetThumbnail t;
        if (auto error = ReadAtLeast(def, Pointer("/thumbnail/padding"), 0, t.padding)) return Refuse(*error);
        if (auto error = ReadAtLeast(def, Pointer("/thumbnail/start"), 0, t.start)) return Refuse(*error);
        if (auto error = ReadAtLeast(def, Pointer("/thumbnail/len"), 1, t.len)) return Refuse(*error);
        thumbnail = t;
    }

    // Only a document whose values are valid reaches the image. What can be judged only against the
    // sheet is judged then, and a sheet brought into the cache for a document refused so goes again.
    const bool cached = m_textures->GetTextures().count(path) != 0;
    std::string reason;
    std::shared_ptr<SpriteSheet> sheet = m_textures->LoadSpriteSheet(path, cols, rows, &reason);
    if (!sheet) {
        SheetLoad result;
        result.status = SheetLoad::Status::IMAGE_FAILED;
        // For IMAGE_FAILED, error carries the path and reason carries the loader's explanation.
        result.error = path;
        result.reason = reason;
        return result;
    }
    // A cached sheet keeps the grid of its first load, which was checked then.
    std::optional<std::string> mismatch;
    // Only a sheet that this call loaded is checked against this document's grid.
    if (!cached) mismatch = CheckGridFitsImage(cols, rows, sheet->GetWidth(), sheet->GetHeight(), "");
    if (!mismatch) mismatch = CheckAgainstSheet(def, table, thumbnail, *sheet);
    if (mismatch) {
        // Only the cache entry this call added is removed; one that was there before is left in
        // place.
        if (!cached) m_textures->Erase(path);
        return Refuse(*mismatch);
    }
    SheetLoad result;
    // FindIndex found nothing at the start and nothing registers in between, so this adds a new
    // entry.
    result.index = Register(name, std::move(sheet), table, thumbnail);
    return result;
}

i32 SpriteSheetDB::Register(const std::string& name, std::shared_ptr<SpriteSheet> sheet,
                            const AnimationTable& animations, std::optional<SpriteSheetThumbnail> thumbnail) {
    // A duplicate name returns the existing index; the sheet, table and thumbnail passed in are
    // dropped.
    if (auto index = FindIndex(name)) return *index;
    // Indices are dense from 0, and m_sheets and m_thumbnails grow together, so one index
    // addresses both.
    const i32 index = static_cast<i32>(m_sheets.size());
    m_index_by_name.emplace(name, index);
    m_sheets.push_back({std::move(sheet), animations});
    m_thumbnails.push_back(thumbnail);
    return index;
}

std::optional<i32> SpriteSheetDB::AddSheet(const std::string& path, i32 columns, i32 rows) {
    // Keyed by the image path, so a second call with other column and row counts returns the first
    // registration unchanged.
    if (auto index = FindIndex(path)) return index;
    std::shared_ptr<SpriteSheet> sheet = m_textures->LoadSpriteSheet(path, columns, rows);
    // A null sheet from LoadSpriteSheet becomes an empty optional.
    if (!sheet) return std::nullopt;
    return Register(path, std::move(sheet));
}

std::optional<i32> SpriteSheetDB::FindIndex(const std::string& name) const {
    if (auto it = m_index_by_name.find(name); it != m_index_by_name.end()) return it->second;
    return std::nullopt;
}

size_t SpriteSheetDB::Checked(i32 index) const {
    // Every indexed getter goes through this assertion before touching m_sheets or m_thumbnails.
    QM_ASSERT(index >= 0 && static_cast<size_t>(index) < m_sheets.size() && "invalid sprite sheet index");
    return static_cast<size_t>(index);
}

std::shared_ptr<SpriteSheet> SpriteSheetDB::GetSheet(i32 index) const { return m_sheets[Checked(index)].sheet; }

// The pointer does not own the sheet; the entry's shared pointer keeps the sheet alive when
// m_sheets reallocates.
const SpriteSheet* SpriteSheetDB::GetSheetPtr(i32 index) const { return m_sheets[Checked(index)].sheet.get(); }

AnimationRange SpriteSheetDB::GetAnimationRange(i32 index, Animation animation, Direction direction) const {
    return m_sheets[Checked(index)].animations[static_cast<size_t>(animation)][static_cast<size_t>(direction)];
}

const AnimationTable& SpriteSheetDB::GetAnimationTable(i32 index) const { return m_sheets[Checked(index)].animations; }

const std::optional<SpriteSheetThumbnail>& SpriteSheetDB::GetThumbnail(i32 index) const {
    return m_thumbnails[Checked(index)];
}
