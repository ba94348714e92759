#pragma once
// The median selection of one KdTree node, quick on input that is nearly in place already.
//
// The agents tree is rebuilt every tick from points filled in the order the previous build left them
// (see KdTree::ArrangedIds): each sub-range then holds almost exactly the points it held a tick ago,
// and last tick's median of the node is still close to the middle. A selection that starts from that
// point only has to move the few points that crossed it: two cheap, predictable passes instead of the
// branchy partitions of a general selection. Input that is not nearly in place falls back to
// std::nth_element, whose result satisfies the same contract.
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

namespace kdtree {

// Rearranges points[0, count) like std::nth_element at m (below count) in the order of a node's split
// (axis 0: by x, ties by y; axis 1: by y, ties by x; floats compared with less-than, the id takes no
// part): the point of rank m lands at m, none before it is greater and none after it smaller. hint is the id of
// the point expected near m (the node's median in the last build), tried first as the pivot; any value
// is valid. Deterministic: the same input and hint give the same arrangement.
void SelectMedian(KdTree::node* points, u64 count, u64 m, int axis, u32 hint);

// A range of at most SORTED_RANGE points SelectMedian sorts, stably, whatever m and hint: SortShort
// does the same, and a build places such a range's nodes straight from it.
constexpr u64 SORTED_RANGE = 3;
void SortShort(KdTree::node* points, u64 count, int axis);

} // namespace kdtree
