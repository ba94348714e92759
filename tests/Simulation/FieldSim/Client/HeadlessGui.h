#pragma once
// A GUI context without a renderer for the battle-screen view tests: the font atlas is built, and each
// Frame begins a GUI frame, runs the body and renders into draw data that the tests can read.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Types.h"
#include "support/HeadlessGuiContext.h"

class HeadlessGui : public ::testing::Test {
protected:
    void SetUp() override {
        CreateHeadlessGuiContext(ImVec2(1900, 1000));
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        // One empty frame, so the font and its size are current for layout arithmetic in the tests.
        Frame([] {});
    }
    void TearDown() override { ImGui::DestroyContext(); }

    static void Frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    static void Mouse(ImVec2 pos, bool left = false, bool right = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[ImGuiMouseButton_Left] = left;
        io.MouseDown[ImGuiMouseButton_Right] = right;
    }

    // The rendered draw list of the window with this name, or the foreground list for "".
    static const ImDrawList* DrawListOf(const std::string& window) {
        const ImDrawData* data = ImGui::GetDrawData();
        if (data == nullptr) return nullptr;
        for (int i = 0; i < data->CmdListsCount; ++i) {
            const ImDrawList* list = data->CmdLists[i];
            const std::string owner = list->_OwnerName != nullptr ? list->_OwnerName : "";
            if (owner == window || (window.empty() && owner == "##Foreground")) return list;
        }
        return nullptr;
    }

    static std::vector<ImVec2> VerticesOfColour(const ImDrawList* list, u32 colour) {
        std::vector<ImVec2> out;
        if (list == nullptr) return out;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == colour) out.push_back(v.pos);
        return out;
    }
};
