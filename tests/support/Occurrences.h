#pragma once
// How many times `needle` appears in `text` (overlapping matches count), for checking that a log line
// was written once and only once.
#include <cstddef>
#include <string>

inline std::size_t Occurrences(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}
