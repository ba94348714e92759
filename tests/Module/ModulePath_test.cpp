#include "Module/ModulePath.h"

#include <gtest/gtest.h>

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

}  // namespace
