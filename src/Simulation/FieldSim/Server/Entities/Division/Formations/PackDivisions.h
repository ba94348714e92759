#pragma once
// Shares one front line among several divisions: how wide each division's piece is, and in which order
// the divisions stand along the line so that, together, they walk as little as possible.
//
// Widths: the line is shared equally, except that no division is given more than its one-rank width
// (Formation::GetMaxWidth); what a capped division cannot take is shared equally among the others. When
// every division is capped, the end of the line stays empty.
// Order: the line is cut into as many equal places as there are divisions, and each division is given
// a place by the least total squared distance from its centre of mass, turned with the front (below),
// to the place's centre; the pieces are laid end to end from the line's start in place order. The
// centres are first turned about their mean by the least turn (at most a quarter either way) that
// takes the divisions' own fronts onto the line's, so that a line of divisions keeps its order along
// the new line whatever the angle between the two. Then two divisions whose ways (from the centre of
// mass to the place's centre) cross swap places, until no two ways cross. Last, the ways are looked at
// again as the divisions will walk them, to the middles of the pieces laid at their own widths: should
// two cross there, the divisions take an order in which none do (UncrossedOrder, FrontOrder.h), each as
// near to where the order found so far put it as that order's rule allows. Divisions never march
// through each other.
//
// Pure functions of their arguments. The division-taking forms are templates so that any type with
// GetFormation() (its GetMaxWidth() and GetSegment()) and GetCenterOfMass() can be packed.
#include <glm/vec2.hpp>

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "Engine/Segment.h"

// What the packing needs to know of one division.
struct PackItem {
    float max_width;          // the widest front the division can fill
    glm::vec2 center_of_mass; // where it stands now
    glm::vec2 front_direction{0.0f, 0.0f}; // the way its own front runs (unit), or (0, 0) when unknown
};

// One piece per item, in input order; empty when the front has no length or is not finite.
std::vector<Segment> PackSegments(const Segment& front, std::span<const PackItem> items);

// Aborts unless every division has an id.
void CheckPackInputs(std::size_t divisions, std::size_t ids);

template <class DivisionLike>
std::vector<Segment> PackDivisionSegments(const Segment& front, const std::vector<DivisionLike>& divisions) {
    std::vector<PackItem> items;
    items.reserve(divisions.size());
    for (const DivisionLike& d : divisions)
        items.push_back({d.GetFormation().GetMaxWidth(), d.GetCenterOfMass(), d.GetFormation().GetSegment().Direction()});
    return PackSegments(front, items);
}

// Pairs ids[i] with the piece of divisions[i], in input order; nothing for a front without length.
template <class DivisionLike, class Id>
std::vector<std::pair<Id, Segment>> PackDivisions(const Segment& front, const std::vector<DivisionLike>& divisions,
                                                  const std::vector<Id>& ids) {
    CheckPackInputs(divisions.size(), ids.size());
    const std::vector<Segment> pieces = PackDivisionSegments(front, divisions);
    std::vector<std::pair<Id, Segment>> out;
    out.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) out.emplace_back(ids[i], pieces[i]);
    return out;
}
