/*
 * Places the Army Builder centred at a clamped 75% of the display, shifting and narrowing it right
 * of the Options column when the two would overlap.
 */
#include "Activities/MenuLayout.h"

#include <glm/common.hpp>

MenuWindowPlace ArmyBuilderPlace(glm::vec2 display, float options_width) {
    MenuWindowPlace place;
    place.size = glm::clamp(display * 0.75f, glm::vec2(640.0f, 480.0f), glm::vec2(1024.0f, 1000.0f));
    place.pos = (display - place.size) * 0.5f;
    const float column = OPTIONS_FIRST_POS.x + options_width + MENU_MARGIN;
    if (place.pos.x >= column) return place;
    const float room = display.x - MENU_MARGIN - column;
    // Too little room beside Options: keep the centred place, overlap included.
    if (room < MIN_BUILDER_WIDTH) return place;
    place.size.x = glm::min(place.size.x, room);
    // As near the middle as the column leaves it.
    place.pos.x = glm::min(glm::max(place.pos.x, column), display.x - MENU_MARGIN - place.size.x);
    return place;
}
