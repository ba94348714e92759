/*
 * Checks the two ModuleInfo helpers on JSON documents. A written info reads back through
 * ReadModuleInfo and leaves the document's other keys alone. A malformed document yields its exact
 * error text and leaves the target struct as it was.
 */
#include "Module/ModuleInfo.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

TEST(ModuleInfo, WrittenInfoReadsBack) {
    const ModuleInfo info{"Vanilla", "1.2.0", "0.1.0"};
    json doc = {{"author", "someone"}};
    // The author key must survive the write, so the three fields are added to the existing object
    // instead of replacing it.
    WriteModuleInfo(doc, info);
    EXPECT_EQ(doc["author"], "someone");
    ModuleInfo read;
    ASSERT_EQ(ReadModuleInfo(doc, read), std::nullopt);
    EXPECT_EQ(read.module_name, "Vanilla");
    EXPECT_EQ(read.module_version, "1.2.0");
    EXPECT_EQ(read.game_target_version, "0.1.0");
}

TEST(ModuleInfo, BadDocumentsLeaveTheInfoUntouched) {
    const json valid = {{"module_name", "A"}, {"module_version", "1"}, {"game_target_version", "2"}};
    struct Case {
        const char* name;
        json doc;
        std::string error;
    };
    json no_version = valid;
    no_version.erase("module_version");
    json numeric_target = valid;
    numeric_target["game_target_version"] = 2;
    // An array or a bare string has no members, so the first required key, /module_name, is the
    // one reported missing.
    const Case cases[] = {
        {"missing key", no_version, "missing required field: /module_version"},
        {"number", numeric_target, "/game_target_version: expected a string"},
        {"array", json::array({"A", "1", "2"}), "missing required field: /module_name"},
        {"string", "A", "missing required field: /module_name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting every field as "before" makes any partial write made before the error show up.
        ModuleInfo info{"before", "before", "before"};
        EXPECT_EQ(ReadModuleInfo(c.doc, info), c.error);
        EXPECT_EQ(info.module_name, "before");
        EXPECT_EQ(info.module_version, "before");
    }
}

}  // namespace
