#pragma once
// Where the battle screen shows a world point, as a pointer must be placed to point at it: on the field
// through the camera, and on the minimap through its own map transform. Whole pixels, since a pointer
// stands on one.
#include <glm/vec2.hpp>

#include <optional>

class FieldSimClient;

glm::vec2 FieldPixel(const FieldSimClient& battle, glm::vec2 world);
// None when the minimap was not drawn in the last frame.
std::optional<glm::vec2> MinimapPixel(const FieldSimClient& battle, glm::vec2 world);
