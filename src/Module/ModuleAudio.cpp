// The audio documents: "Audio/activity_sounds.json" (per activity a music playlist, event tracks and
// ambience sounds) and "Audio/sounds.json" (the sound effects). A sound file that fails to load is only
// logged; a document that is malformed, or names a file outside the module, stops the load.
#include <filesystem>

#include "Audio/Audio.h"
#include "Engine/Log.h"
#include "Module/DocumentFile.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/ModulePath.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Calls visit(name, path) for every audio path of a list as the JSON library iterates it: an array in
// order (names "0", "1", ...), an object in key order, a single string as one item (name ""), null as
// none. Every item must be a string naming a file inside the module. Errors: "<pointer>: expected a
// list of paths" (a number or boolean in place of the list; the pointer is left out for the whole
// document), "<pointer>/<name>: expected a string", "path outside module: <path>", or what visit returns.
template <class Visit>
std::optional<std::string> ForEachAudioPath(const json& list, const json::json_pointer& where, Visit&& visit) {
    if (list.is_null()) return std::nullopt;
    if (!list.is_structured() && !list.is_string())
        return (where.empty() ? std::string() : where.to_string() + ": ") + "expected a list of paths";
    for (const auto& item : list.items()) {
        const json& value = item.value();
        if (!value.is_string()) return (where / item.key()).to_string() + ": expected a string";
        const std::string& path = value.get_ref<const std::string&>();
        if (auto error = CheckModulePath(path)) return error;
        if (auto error = visit(item.key(), path)) return error;
    }
    return std::nullopt;
}

}  // namespace

std::optional<u32> Module::LoadTrackOnce(Table<u32>& loaded, const std::string& path, Audio& audio, bool ambience) {
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    Log(ambience ? "MOD INFO: Loading ambience sound %s\n" : "MOD INFO: Loading music track %s\n", path.c_str());
    const std::optional<u32> id = ambience ? audio.LoadAmbienceSound(path.c_str()) : audio.LoadMusicTrack(path.c_str());
    if (!id) {
        Log(ambience ? "MOD ERROR: Failed to load ambience sound %s\n" : "MOD ERROR: Failed to load music track %s\n",
            path.c_str());
        return std::nullopt;
    }
    loaded[path] = *id;
    return id;
}

std::optional<std::string> Module::LoadActivitySounds(Audio& audio) {
    const std::string path = "Audio/activity_sounds.json";
    if (auto error = CheckModulePath(path)) return *error;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return path + " is not a regular file\n";
    Log("MOD INFO: Loading Activity Sounds\n");
    std::string text;
    if (auto error = ReadFileText(path, text)) return error;
    json doc;
    if (auto error = ParseJson(text, doc)) return "Parsing " + path + ": " + *error;
    if (auto error = ValidateJsonFields(doc, ActivitySoundsFieldSpecs())) return "Parsing " + path + ": " + *error;

    for (const auto& [activity, value] : doc.items()) {
        const json::json_pointer where = json::json_pointer() / activity;
        if (!value.is_object()) return "Parsing " + path + ": " + where.to_string() + ": expected an object";
        Log("MOD INFO: Loading sounds for activity: %s\n", activity.c_str());
        ActivitySounds sounds;
        const auto part = [&](const char* name) -> const json& {
            static const json none;
            const auto it = value.find(name);
            return it == value.end() ? none : *it;
        };
        auto error = ForEachAudioPath(part("music_playlist"), where / "music_playlist",
                                      [&](const std::string&, const std::string& track) -> std::optional<std::string> {
                                          if (auto id = LoadTrackOnce(m_music_tracks, track, audio, false))
                                              sounds.music_playlist.Add(*id);
                                          return std::nullopt;
                                      });
        if (!error)
            error = ForEachAudioPath(part("event_tracks"), where / "event_tracks",
                                     [&](const std::string& name, const std::string& track) -> std::optional<std::string> {
                                         if (auto id = LoadTrackOnce(m_music_tracks, track, audio, false))
                                             sounds.event_tracks[name] = *id;
                                         return std::nullopt;
                                     });
        if (!error)
            error = ForEachAudioPath(part("ambience_sounds"), where / "ambience_sounds",
                                     [&](const std::string& name, const std::string& track) -> std::optional<std::string> {
                                         if (auto id = LoadTrackOnce(m_ambience_tracks, track, audio, true))
                                             sounds.ambience_sounds[name] = *id;
                                         return std::nullopt;
                                     });
        if (error) return "Parsing " + path + ": " + *error;
        m_activity_sounds[activity] = std::move(sounds);
    }
    return std::nullopt;
}

std::optional<std::string> Module::LoadSounds(Audio& audio) {
    const std::string path = "Audio/sounds.json";
    if (auto error = CheckModulePath(path)) return *error;
    std::string text;
    if (auto error = ReadFileText(path, text)) return error;
    json doc;
    if (auto error = ParseJson(text, doc)) return "Parsing " + path + ": " + *error;
    auto error = ForEachAudioPath(doc, json::json_pointer(),
                                  [&](const std::string&, const std::string& sound) -> std::optional<std::string> {
                                      if (const std::optional<u32> id = audio.LoadSound(sound.c_str())) {
                                          Log("MOD INFO: Loaded sound: %s\n", sound.c_str());
                                          m_sounds[sound] = *id;
                                      } else {
                                          Log("MOD ERROR: Could not load sound: %s\n", sound.c_str());
                                      }
                                      return std::nullopt;
                                  });
    if (error) return "Parsing " + path + ": " + *error;
    return std::nullopt;
}
