#pragma once
// What the GUI showed in the last rendered frame, read back from its context as a player sees it:
// where its windows cover the screen, and the text drawn in a window, with the screen rectangle of
// every character. Tests and the end-to-end run use it to check what a window says, to find a labelled
// widget where it is drawn, and to point at the battlefield only where no window covers it.
//
// Only the window's own list is read: child windows and tooltips are windows of their own. Spaces are
// not drawn; they are put back from the gaps between characters, so two widgets side by side read as
// words separated by spaces.
#include <glm/vec2.hpp>
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

struct GuiTextLine {
    std::string text;
    std::vector<ImVec2> char_min;  // per character of `text`, spaces included
    std::vector<ImVec2> char_max;
};

// The text lines drawn in the window named `window` in the last rendered frame, top to bottom; none
// when no such window was drawn.
std::vector<GuiTextLine> WindowTextLines(const char* window);
// The same lines joined with '\n'.
std::string WindowText(const char* window);

// Every place where `label` is drawn in the window as a whole (not part of a longer word, e.g. "Tick"
// in "Tick: 12"), top to bottom: the rectangle around its characters.
struct GuiTextRect {
    ImVec2 min;
    ImVec2 max;
    ImVec2 Center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};
std::vector<GuiTextRect> FindLabel(const char* window, std::string_view label);

// The tooltip drawn in the last frame (the GUI's own tooltip window), or "" when none was.
std::string TooltipText();

// True when a window drawn in the last frame covers this pixel (tooltips, which follow the pointer,
// aside).
bool UnderGuiWindow(glm::vec2 pixel);
