/*
 * Tests CheckModulePath, which returns nullopt for an acceptable module-relative path and
 * otherwise an error text that names the path. The first test is purely textual. The other two
 * build real files and symbolic links in scratch directories and move the working directory into
 * the module, because the check follows links from there. A WorkingDirectoryGuard puts the
 * directory back when each test ends.
 */
#include "Module/ModulePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Module/ModuleFixture.h"
#include "Module/WorkingDirectoryGuard.h"
#include "Engine/Log.h"

namespace {

TEST(ModulePath, OnlyPathsThatStayInsideTheModulePass) {
    struct Case {
        std::string path;
        bool inside;
    };
    // Any ".." component is refused, even one that comes back inside. Dots elsewhere in a name are
    // fine. Because the std::string length counts past an embedded NUL, the bytes a C call would
    // drop still take part in the check.
    const Case cases[] = {
        {"res/textures/arrow.png", true},
        {"arrow.png", true},
        {"./res/arrow.png", true},
        {"res/..hidden/a.png", true},  // a name that merely starts with two dots
        {"res/a..png", true},
        {"/etc/passwd", false},
        {"//server/share/a.png", false},
        {"../outside.png", false},
        {"res/../../outside.png", false},
        {"res/../res/a.png", false},  // no climbing at all, even when it would come back
        {"res/..", false},
        {std::string("..\0/a.png", 8), false},         // the C functions would open ".."
        {std::string("res/a.png\0junk", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto error = CheckModulePath(c.path);
        // A refusal repeats the path exactly as given, NUL bytes included, after the fixed prefix.
        if (c.inside)
            EXPECT_EQ(error, std::nullopt);
        else
            EXPECT_EQ(error, "path outside module: " + c.path);
    }
}

// Links inside the module are followed: one that leads out of it is refused like "..", one that stays
// inside is fine.
TEST(ModulePath, LinksThatLeadOutOfTheModuleAreRefused) {
    namespace fs = std::filesystem;
    // A second scratch directory plays the world outside the module and holds the file the outward
    // links point at.
    mtest::ScratchModuleDir outside;
    std::ofstream(outside.Path() / "secret.png") << "x";
    mtest::ScratchModuleDir module;
    fs::create_directories(module.Path() / "res");
    std::ofstream(module.Path() / "res" / "real.png") << "x";
    // The links cover four cases: a file link out, a directory link out, a directory link back
    // into the module, and a relative file link that stays in res.
    fs::create_symlink(outside.Path() / "secret.png", module.Path() / "res" / "file_link.png");
    fs::create_directory_symlink(outside.Path(), module.Path() / "elsewhere");
    fs::create_directory_symlink(module.Path() / "res", module.Path() / "images");
    fs::create_symlink("real.png", module.Path() / "res" / "alias.png");

    // LogCapture keeps whatever the check logs out of the test output.
    LogCapture quiet;
    const WorkingDirectoryGuard back(fs::current_path());
    fs::current_path(module.Path());
    // A link that leads out is refused even when the file beneath it is missing, and when the path
    // names the link itself.
    for (const char* path : {"res/file_link.png", "elsewhere/secret.png", "elsewhere/missing.png", "elsewhere"})
        EXPECT_EQ(CheckModulePath(path), std::string("symbolic link out of the module: ") + path);
    // A path whose last component does not exist yet still passes, as long as the part that exists
    // stays inside.
    for (const char* path : {"res/real.png", "images/real.png", "res/alias.png", "res/not_there_yet.png"})
        EXPECT_EQ(CheckModulePath(path), std::nullopt) << path;
}

// Paths that cannot be followed at all say why, not that they lead out.
TEST(ModulePath, PathsThatCannotBeFollowedSayWhatTheyAre) {
    namespace fs = std::filesystem;
    mtest::ScratchModuleDir module;
    fs::create_directories(module.Path() / "res");
    // Each link points at the other, so following either one never reaches a real file.
    fs::create_symlink("b.png", module.Path() / "res" / "a.png");
    fs::create_symlink("a.png", module.Path() / "res" / "b.png");
    LogCapture quiet;
    const WorkingDirectoryGuard back(fs::current_path());
    fs::current_path(module.Path());
    // One 256-character component and one 5000-character path, each reported as too long rather
    // than as a loop or an escape.
    const std::string long_name = "res/" + std::string(256, 'n') + ".png";
    const std::string long_path = "res/" + std::string(5000, 'p');
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"", "empty path"},
        {"res/a.png", "symbolic link loop: res/a.png"},
        {"res/a.png/inside.png", "symbolic link loop: res/a.png/inside.png"},
        {long_name, "path too long: " + long_name},
        {long_path, "path too long: " + long_path},
    };
    // Only the first 40 characters are printed, so a failure message stays readable for the long
    // cases.
    for (const Case& c : cases) EXPECT_EQ(CheckModulePath(c.path), c.error) << c.path.substr(0, 40);
}

}  // namespace
