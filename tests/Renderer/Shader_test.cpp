/*
 * Tests shader loading in three ways. Every shipped vertex/fragment pair must link with an empty
 * log and keep each uniform the CPU side sets. Broken shaders written to a scratch directory check
 * the compile and link error messages and the zero result. The file also covers ShaderProgram's
 * load on first use and its move, and the process exit when a shader file is missing. LogCapture
 * gathers log text within each test, and GLContextTest supplies the context the GL calls need.
 */
#include "Renderer/Shader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"

namespace {

struct ProgramCase {
    const char* name;
    const char* vertex;
    const char* fragment;
    std::vector<const char*> uniforms;  // what the CPU side sets and the shaders must use
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ShippedPrograms : public GLContextTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShippedPrograms, LinkAndUseTheirUniforms) {
    const ProgramCase& c = GetParam();
    LogCapture log;
    const u32 program = LoadShaderProgram(c.vertex, c.fragment);
    ASSERT_NE(program, 0u) << log.Text();
    // A successful link must also be silent: any logged warning fails the case.
    EXPECT_EQ(log.Text(), "");
    for (const char* uniform : c.uniforms)
        EXPECT_NE(glGetUniformLocation(program, uniform), -1) << uniform << " is not used by " << c.name;
    glDeleteProgram(program);
}

// The name generator labels each instantiation by its case, e.g.
// Files/ShippedPrograms.LinkAndUseTheirUniforms/Quad.
INSTANTIATE_TEST_SUITE_P(
    Files, ShippedPrograms,
    ::testing::Values(
        ProgramCase{"Line", "shaders/line_vertex.glsl", "shaders/line_fragment.glsl", {"mvp"}},
        ProgramCase{"Quad", "shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", {"VP", "texture_array"}},
        ProgramCase{"SpriteBatch", "shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl",
                    {"VP", "texture_array", "infos"}},
        ProgramCase{"Arrow", "shaders/v2/ArrowVertex.glsl", "shaders/v2/ArrowFragment.glsl",
                    {"VP", "dt", "tick", "screen_sz", "not_smth"}},
        ProgramCase{"Circle", "shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl",
                    {"VP", "screen_sz", "not_smth"}},
        ProgramCase{"Sprite", "shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl",
                    {"VP", "texture_array", "infos"}}),
    [](const auto& info) { return info.param.name; });

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the loader opens it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A minimal vertex stage that compiles and links. Tests pair it with a broken fragment stage so
// that only the fragment stage fails.
constexpr const char* GOOD_VERTEX = "#version 440 core\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n";

class ShaderFailures : public GLContextTest {
protected:
    // Each test gets a fresh directory, deleted when the fixture is destroyed.
    rtest::ScratchDir m_dir;
};

TEST_F(ShaderFailures, CompileErrorNamesTheStageAndFileAndGivesZero) {
    const std::string vertex = m_dir.File("v.glsl");
    const std::string fragment = m_dir.File("f.glsl");
    WriteFile(vertex, GOOD_VERTEX);
    WriteFile(fragment, "#version 440 core\nout vec4 c;\nvoid main() { c = undeclared; }\n");
    LogCapture log;
    EXPECT_EQ(LoadShaderProgram(vertex, fragment), 0u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("RENDER ERROR: Error in fragment shader " + fragment + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("undeclared"), std::string::npos) << "the info log follows: " << text;
    // A fragment compile failure must stop before anything is reported about the vertex stage and
    // before a link is attempted.
    EXPECT_EQ(text.find("vertex shader"), std::string::npos);
    EXPECT_EQ(text.find("glLinkProgram"), std::string::npos);
}

TEST_F(ShaderFailures, VertexCompileErrorSaysVertex) {
    const std::string vertex = m_dir.File("v.glsl");
    WriteFile(vertex, "#version 440 core\nvoid main() { gl_Position = nope; }\n");
    LogCapture log;
    // CompileShader alone is exercised here, giving 0 for a vertex stage that refers to an
    // undeclared name.
    EXPECT_EQ(CompileShader(vertex, GL_VERTEX_SHADER), 0u);
    EXPECT_TRUE(log.Contains("RENDER ERROR: Error in vertex shader " + vertex + "\n")) << log.Text();
}

TEST_F(ShaderFailures, LinkErrorNamesBothFilesAndGivesZero) {
    const std::string vertex = m_dir.File("v.glsl");
    const std::string fragment = m_dir.File("f.glsl");
    WriteFile(vertex, GOOD_VERTEX);
    // Compiles alone, but nothing in the vertex stage writes its input.
    WriteFile(fragment, "#version 440 core\nin vec4 v_missing;\nout vec4 c;\nvoid main() { c = v_missing; }\n");
    LogCapture log;
    EXPECT_EQ(LoadShaderProgram(vertex, fragment), 0u);
    EXPECT_TRUE(log.Contains("RENDER ERROR: Error in glLinkProgram " + vertex + ", " + fragment + "\n")) << log.Text();
}

TEST_F(ShaderFailures, ProgramLoadsOnceOnFirstUse) {
    ShaderProgram program("shaders/line_vertex.glsl", "shaders/line_fragment.glsl");
    EXPECT_FALSE(program.IsLoaded());
    // Get builds the program on its first call. The repeated Get must return that same id rather
    // than build again.
    const u32 id = program.Get();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(program.Get(), id);
    // The moved-to object hands out the id the original had built, without loading again.
    ShaderProgram moved(std::move(program));
    EXPECT_EQ(moved.Get(), id);
    // The id still names a live GL program after the move.
    EXPECT_TRUE(glIsProgram(id));
}

TEST(ShaderFileDeathTest, MissingFileEndsTheProgramWithStatusOne) {
    // EXPECT_EXIT runs the call in a child process and matches the third argument as a regex on
    // stderr, hence the escaped dot.
    EXPECT_EXIT(ReadTextFile("shaders/does_not_exist.glsl"), ::testing::ExitedWithCode(1),
                "Error while opening the file\\. No such file or directory");
}

}  // namespace
