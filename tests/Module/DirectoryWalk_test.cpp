// The walk shared by every record directory, on a scratch directory of files (no GL, no sounds).
#include "Module/DirectoryWalk.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Engine/Log.h"
#include "Module/ModuleFixture.h"
#include "Module/WorkingDirectoryGuard.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The one field spec names /speed. Each document without it fails with "missing required field:
// /speed".
const std::vector<JsonFieldSpec> NEEDS_SPEED = {{"/speed", true, {}}};

// The scratch directory becomes the working directory for each test, so relative paths such as
// "Items/a.json" land inside it. TearDown restores the earlier working directory.
class DirectoryWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = fs::current_path();
        fs::current_path(m_dir.Path());
    }
    void TearDown() override { fs::current_path(m_previous); }

    static void Write(const std::string& path, const std::string& text) {
        if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
        // Writing a nested path first creates every directory above it.
        std::ofstream(path) << text;
    }

    // Walks "Items" and returns the keys handed to the reader, sorted.
    std::optional<std::string> Walk(std::vector<std::string>& keys, const RecordReaderFn& read = {}) {
        // Log output is captured only while the walk runs and is kept in m_log for the test to
        // search.
        LogCapture log;
        auto error = WalkRecordDirectory("Items", "Item", NEEDS_SPEED, [&](const std::string& key, const json& doc) {
            keys.push_back(key);
            // Without a reader of its own the walk accepts every document, since nullopt means no
            // error.
            return read ? read(key, doc) : std::nullopt;
        });
        // Keys are sorted so that the expected list does not depend on the order in which the walk
        // visits entries.
        std::sort(keys.begin(), keys.end());
        m_log = log.Text();
        return error;
    }

    mtest::ScratchModuleDir m_dir;
    fs::path m_previous;
    std::string m_log;
};

// Only names ending in lowercase ".json" are read. "dir.json" is a directory, so it is descended
// into rather than read, and the dangling link is skipped. The link to a.json is read under its
// own key.
TEST_F(DirectoryWalkTest, HandsEveryJsonFileOverUnderItsModuleKey) {
    Write("Items/a.json", R"({"speed": 1})");
    Write("Items/deep/er/b.json", R"({"speed": 2})");
    Write("Items/dir.json/c.json", R"({"speed": 3})");
    Write("Items/skipped.JSON", "not json");
    Write("Items/skipped.json.bak", "not json");
    Write("Items/readme", "not json");
    fs::create_directories("Items/empty");
    fs::create_symlink("nowhere.json", "Items/dangling.json");
    fs::create_symlink("a.json", "Items/linked.json");
    std::vector<std::string> keys;
    ASSERT_EQ(Walk(keys), std::nullopt);
    EXPECT_EQ(keys, (std::vector<std::string>{"Items/a.json", "Items/deep/er/b.json", "Items/dir.json/c.json",
                                              "Items/linked.json"}));
    EXPECT_NE(m_log.find("MOD INFO: Loading Items\n"), std::string::npos);
    EXPECT_NE(m_log.find("MOD INFO: Loading Item: Items/deep/er/b.json\n"), std::string::npos);
}

// An existing directory with no documents yields no error and no keys.
TEST_F(DirectoryWalkTest, EmptyDirectoryIsNoError) {
    fs::create_directories("Items");
    std::vector<std::string> keys;
    EXPECT_EQ(Walk(keys), std::nullopt);
    EXPECT_TRUE(keys.empty());
}

TEST_F(DirectoryWalkTest, FirstFailureEndsTheWalk) {
    struct Case {
        const char* name;
        std::string text;                      // of Items/a.json, the walk's only file
        std::function<std::optional<std::string>(const std::string&, const json&)> read;
        std::string error;
    };
    // Parse failures are prefixed with "Error parsing <key>: ", and field checks and exceptions
    // from the reader with "Parsing <key>: ". Text the reader returns passes through unchanged. In
    // the field check case the key is "speed " with a trailing space, so /speed is missing.
    const Case cases[] = {
        {"syntax", "{\"speed\": 1,}", {},
         "Error parsing Items/a.json: [json.exception.parse_error.101] parse error at line 1, column 13: syntax error "
         "while parsing object key - unexpected '}'; expected string literal"},
        {"trailing text", "{\"speed\": 1} {}", {},
         "Error parsing Items/a.json: [json.exception.parse_error.101] parse error at line 1, column 14: syntax error "
         "while parsing value - unexpected '{'; expected end of input"},
        {"field check", "{\"speed \": 1}", {}, "Parsing Items/a.json: missing required field: /speed"},
        {"reader's text", "{\"speed\": 1}", [](const std::string&, const json&) { return std::optional<std::string>("stop"); },
         "stop"},
        {"reader throws", "{\"speed\": 1}",
         [](const std::string&, const json& doc) -> std::optional<std::string> {
             return doc.at("nothing").get<std::string>();
         },
         "Parsing Items/a.json: [json.exception.out_of_range.403] key 'nothing' not found"},
        {"reader runs out", "{\"speed\": 1}",
         [](const std::string&, const json&) -> std::optional<std::string> { throw std::length_error("too long"); },
         "Parsing Items/a.json: too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an "Items" holding only a.json.
        fs::remove_all("Items");
        Write("Items/a.json", c.text);
        std::vector<std::string> keys;
        EXPECT_EQ(Walk(keys, c.read), c.error);
    }
}

// A module could carry a link to any file of the player's: a kind directory or a document that leads out
// of the module is refused like an image path that does, before anything is read through it.
TEST_F(DirectoryWalkTest, LinksOutOfTheModuleAreRefused) {
    mtest::ScratchModuleDir outside;
    std::ofstream(outside.Path() / "secret.json") << R"({"speed": 1})";
    std::vector<std::string> keys;

    // Here "Items" itself is a symlink, to a directory outside the module.
    fs::create_directory_symlink(outside.Path(), "Items");
    EXPECT_EQ(Walk(keys), "symbolic link out of the module: Items");
    fs::remove("Items");

    Write("Items/a.json", R"({"speed": 1})");
    fs::create_symlink(outside.Path() / "secret.json", "Items/b.json");
    EXPECT_EQ(Walk(keys), "symbolic link out of the module: Items/b.json");
    // a.json may or may not have been read first, depending on the order of the walk, but the
    // link's key never reaches the reader.
    for (const std::string& key : keys) EXPECT_NE(key, "Items/b.json") << "nothing is read through the link";
}

TEST_F(DirectoryWalkTest, MissingOrPlainFileIsNotADirectory) {
    std::vector<std::string> keys;
    // A missing path and a plain file get the same text, newline included.
    EXPECT_EQ(Walk(keys), "Items is not a directory\n");
    Write("Items", "{}");
    EXPECT_EQ(Walk(keys), "Items is not a directory\n");
}

TEST_F(DirectoryWalkTest, DirectoryThatCannotBeOpenedIsAnErrorText) {
    Write("Items/sub/a.json", R"({"speed": 1})");
    // Leave room for exactly one more descriptor: the walk opens "Items", then fails to open "Items/sub".
    // (A limit on descriptors binds every user, where permissions would not bind root.)
    const int first = dup(0), second = dup(0);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    close(first);
    close(second);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(second);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<std::string> keys;
    std::optional<std::string> error;
    {
        LogCapture log;  // captured before the limit: the walk's own log lines open nothing
        error = WalkRecordDirectory("Items", "Item", NEEDS_SPEED, [&](const std::string& key, const json&) {
            keys.push_back(key);
            return std::nullopt;
        });
        // The limit is put back inside the scope, so nothing after the walk runs under it.
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    // The error joins the directory path and the system's text for the failure with " | ".
    EXPECT_EQ(error, "Could not read directory: Items | Too many open files");
    EXPECT_TRUE(keys.empty());
}

// The guard returns to the path it was given when it is destroyed, even when the scope is left by
// an exception, and logs that it did.
TEST(WorkingDirectoryGuard, RestoresAndLogsOnEveryWayOut) {
    const fs::path before = fs::current_path();
    mtest::ScratchModuleDir dir;
    LogCapture log;
    try {
        WorkingDirectoryGuard guard(before);
        fs::current_path(dir.Path());
        throw std::runtime_error("left early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(log.Text(), "MOD INFO: Reverted current path to " + before.string() + "\n");
}

}  // namespace
