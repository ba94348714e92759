#include "Engine/VideoDriver.h"

#include <string_view>

bool IsUnrequestedWindowlessDriver(const char* driver, const char* requested) {
    if (requested != nullptr && *requested != '\0') return false;
    if (driver == nullptr) return true;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}
