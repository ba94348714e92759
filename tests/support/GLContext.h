#pragma once
// A hidden window with an OpenGL 4.4 core context for tests that draw and read pixels back.
// Skips the test when no display is available.
#include <SDL.h>
#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GLContextTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 256;
    static constexpr int HEIGHT = 256;

    void SetUp() override;
    void TearDown() override;

    // RGBA pixel at window pixel (x, y) with y counted from the top, as the game's camera counts it.
    std::uint32_t ReadPixel(int x, int y) const;
    std::vector<std::uint32_t> ReadAll() const;

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};
