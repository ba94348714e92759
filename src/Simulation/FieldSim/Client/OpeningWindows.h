#pragma once
// Where the battle screen's fixed windows stand as a battle opens, worked out from their layouts before
// they are drawn: the deployment window (top middle), the division deck (bottom middle) and the minimap
// (bottom right, beside the deck). The Debug Menu opens clear of them (FirstClearPlace), and a place it
// remembers from before gives way where it covers one of them (RememberedOrClearPlace).
#include <glm/vec2.hpp>

#include <vector>

#include "Engine/Rect.h"
#include "Engine/Types.h"

inline constexpr const char* DEPLOYMENT_TITLE = "Deployment stage";
inline constexpr float DEPLOYMENT_WINDOW_HEIGHT = 55.0f;

// The deployment window's width: its title's, the window border and the frame padding on both sides
// (inside a GUI frame, from its style and font).
float DeploymentWindowWidth();

// The deployment window of this width, centred at half the display's width and 15% of its height.
Rect DeploymentWindowRect(glm::vec2 display, float width);

// What the battle screen shows as it opens besides the Debug Menu: the deployment window of this
// width (none for a width of 0), the deck of `cards` cards (none for 0), and the minimap when the deck
// leaves it room. Padding and scrollbar size are the GUI style's.
std::vector<Rect> OpeningWindowRects(glm::vec2 display, float deployment_width, i32 cards, glm::vec2 window_padding, float scrollbar_size);
