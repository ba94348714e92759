#pragma once
// A small module that loads completely, held in memory as files so tests can change, add or remove any
// of them before writing it to a scratch directory. Every record kind is there once at the top of its
// directory and, where it matters, once in a sub-directory (SpriteSheets/units, Agents/humans).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Engine/Types.h"

class Audio;
class Module;

namespace mtest {

struct ModuleFiles {
    std::map<std::string, std::string> files;  // module-relative path -> bytes
    std::set<std::string> directories;         // extra (possibly empty) directories
    std::map<std::string, std::string> links;  // module-relative path -> the target written into the link
    std::set<std::string> fifos;               // named pipes, which nothing ever writes
    std::map<std::string, u64> extend_to;      // files then made this long: the rest reads as zeros and,
                                               // a hole in the file, takes no room on disk

    // A JSON document (pretty-printed) at path.
    void SetDoc(const std::string& path, const nlohmann::json& doc);
    nlohmann::json Doc(const std::string& path) const;
    // Sets or removes one value inside a document; parent objects are created as needed.
    void Patch(const std::string& path, const std::string& pointer, const nlohmann::json& value);
    void Erase(const std::string& path, const std::string& pointer);
    // Removes the file (link, FIFO) at path and everything below it as a directory.
    void Remove(const std::string& path);

    void Write(const std::filesystem::path& dir) const;
};

ModuleFiles ValidModule();

// A complete w × h RGBA PNG in one colour.
std::string PngBytes(int w, int h, u32 color);
// A mono 16-bit 48 kHz WAV tone, as file bytes; the fixture's sounds are 2400 frames (50 ms) long.
std::string WavBytes(float frequency, u32 frames = 2400);

// Paths of the fixture's files, as its documents name them.
inline constexpr const char* SOLDIER_SHEET_IMAGE = "res/soldier.png";
inline constexpr const char* ARROW_IMAGE = "res/arrow.png";
inline constexpr const char* TILES_IMAGE = "res/tiles.png";

// Frees every sound id the module loaded (the module itself never does), so repeated loads in one
// process do not pile up open streams.
void ReleaseSounds(const Module& module, Audio& audio);

// A private directory under the system's temporary directory, removed with everything in it.
class ScratchModuleDir {
public:
    ScratchModuleDir();
    ~ScratchModuleDir();
    ScratchModuleDir(const ScratchModuleDir&) = delete;
    ScratchModuleDir& operator=(const ScratchModuleDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace mtest
