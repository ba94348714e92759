// The "SpriteSheets" directory: one sprite-sheet document per file, registered in the module's
// SpriteSheetDB under its key, so agents can name their sheets.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModulePath.h"

std::optional<std::string> Module::LoadSpriteSheets() {
    return WalkRecordDirectory(
        "SpriteSheets", "SpriteSheet", SpriteSheetFieldSpecs(),
        [this](const std::string& key, const nlohmann::json& doc) -> std::optional<std::string> {
            // The image path is the one value the registry does not judge: keep it inside the module.
            if (const auto sheet = doc.find("sheet"); sheet != doc.end() && sheet->is_string()) {
                if (auto error = CheckModulePath(sheet->get_ref<const std::string&>()))
                    return ParsingError(key, *error);
            }
            const SheetLoad loaded = m_sprite_sheets.Load(key, doc);
            switch (loaded.status) {
                case SheetLoad::Status::LOADED:
                    return std::nullopt;
                case SheetLoad::Status::IMAGE_FAILED:
                    return "Loading SpriteSheet " + key + ": " + loaded.error + ": " + loaded.reason;
                case SheetLoad::Status::BAD_DOCUMENT:
                    break;
            }
            return ParsingError(key, loaded.error);
        });
}
