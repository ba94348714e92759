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
    mtest::ScratchModuleDir outside;
    std::ofstream(outside.Path() / "secret.png") << "x";
    mtest::ScratchModuleDir module;
    fs::create_directories(module.Path() / "res");
    std::ofstream(module.Path() / "res" / "real.png") << "x";
    fs::create_symlink(outside.Path() / "secret.png", module.Path() / "res" / "file_link.png");
    fs::create_directory_symlink(outside.Path(), module.Path() / "elsewhere");
    fs::create_directory_symlink(module.Path() / "res", module.Path() / "images");
    fs::create_symlink("real.png", module.Path() / "res" / "alias.png");

    LogCapture quiet;
    const WorkingDirectoryGuard back(fs::current_path());
    fs::current_path(module.Path());
    for (const char* path : {"res/file_link.png", "elsewhere/secret.png", "elsewhere/missing.png"})
        EXPECT_EQ(CheckModulePath(path), std::string("path outside module: ") + path);
    for (const char* path : {"res/real.png", "images/real.png", "res/alias.png", "res/not_there_yet.png"})
        EXPECT_EQ(CheckModulePath(path), std::nullopt) << path;
}

}  // namespace
