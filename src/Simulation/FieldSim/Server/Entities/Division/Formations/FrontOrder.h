#pragma once
// The order in which divisions stand along a front so that no division's way (from its centre of mass
// to the middle of its piece) crosses another's. The pieces lie end to end from the front's start, each
// at its own width, so where one division stands moves the middle of every piece after it: an order can
// only be judged on the pieces as laid, never on places cut in advance.
//
// Why an uncrossed order always exists, and how UncrossedOrder finds one. Measure every centre by how
// far along the front it stands and how far off the front's line it stands (on either side alike: ways
// from opposite sides of the line meet only on the line, at their own distinct ends, so mirroring one
// side onto the other adds no crossing that was not there). Take the division H standing farthest off.
// A division i nearer the line is crossed by H's way unless that way passes it on the side that matches
// their order: with i before H, H's way must meet the front at or beyond the point c(i) where the line
// from H's centre through i's meets it; with i after H, at or before c(i). So the divisions before H
// must be those with the lowest c(i), and H's middle, which grows with every division put before it,
// must lie between the last c(i) before it and the first after it. Counting up the divisions put before
// H in rising c(i), the first count whose middle does not pass the next c(i) is such a place (there is
// always one: the middle never falls back). H's way then parts the ground nearer the line into two
// convex sides; the divisions before H walk within one and those after it within the other, so the two
// groups never cross each other and each is ordered the same way on its own stretch of the front.
#include <glm/vec2.hpp>

#include <cstddef>
#include <span>
#include <vector>

// Whether the ways p→q and r→s cross at a point inside both: each pair of ends lies strictly on either
// side of the other way's line. Ways that only touch, or run along one line, do not cross.
bool WaysCross(glm::vec2 p, glm::vec2 q, glm::vec2 r, glm::vec2 s);

// Whether any way from[i] → to[i] crosses another; the two lists are of equal length.
bool AnyWaysCross(std::span<const glm::vec2> from, std::span<const glm::vec2> to);

// The items' indices in the order they stand along the front, first at `start`, such that the pieces
// of `widths` laid end to end from `start` along `dir` (unit) give ways from `centres` that never cross.
// Where several places would do for a division, it takes the one nearest its place in `preferred` (an
// order of all the items). Input that is not finite still gives an order of every item.
std::vector<std::size_t> UncrossedOrder(glm::vec2 start, glm::vec2 dir, std::span<const float> widths,
                                        std::span<const glm::vec2> centres, std::span<const std::size_t> preferred);
