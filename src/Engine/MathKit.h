#pragma once
// Small 2D maths shared by the camera, the simulation and the battle screen. Every function is
// reentrant and allocation-free (except ConvexHull's result), so any of them may run inside the
// per-agent loops on worker threads.
//
// Sections: points and circles against boxes; segment pushes; aiming; hashing and per-thread random
// numbers; angles; easing; line fit and convex hull.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <span>
#include <vector>

#include "Engine/Types.h"

struct Segment;

// --- Points and circles against boxes ----------------------------------------------------------

// min.x <= p.x <= max.x and min.y <= p.y <= max.y.
bool PointInBox(glm::vec2 p, glm::vec2 min, glm::vec2 max);
// The circle's edge counts as inside.
bool PointInCircle(glm::vec2 p, glm::vec2 centre, float r);
// The whole circle lies in the rectangle (min, min + (width, height)); touching an edge counts.
bool CircleInsideRect(glm::vec2 centre, float r, glm::vec2 min, float width, float height);
// The circle and the rectangle share more than a touching point.
bool CircleRectOverlap(glm::vec2 centre, float r, glm::vec2 min, float width, float height);
// Moves an overlapping circle straight away from the rectangle until it just touches it. A centre
// inside or on the rectangle, or a circle that does not overlap, comes back unchanged.
glm::vec2 PushCircleOutOfRect(glm::vec2 centre, float r, glm::vec2 min, float width, float height);

// --- Segments ----------------------------------------------------------------------------------

// The point of segment a-b closest to p, if it lies strictly closer than r.
std::optional<glm::vec2> ClosestPointWithinRadius(glm::vec2 a, glm::vec2 b, glm::vec2 p, float r);
std::optional<glm::vec2> ClosestPointWithinRadius(const Segment& segment, glm::vec2 p, float r);
// Pushes p away from the segment until it is r from it. A point lying on the segment has no
// direction to be pushed in and comes back unchanged.
glm::vec2 PushPointFromSegment(const Segment& segment, glm::vec2 p, float r);

// --- Aiming ------------------------------------------------------------------------------------

// Where to aim a projectile of the given speed so that it meets a target moving at constant
// velocity. (NaN, NaN) when no positive flight time exists; callers test for NaN.
glm::vec2 InterceptPoint(glm::vec2 shooter, float projectile_speed, glm::vec2 target, glm::vec2 target_velocity);

// --- Hashing and random numbers ----------------------------------------------------------------

u32 Hash32(u32 x);
// xorshift on the calling thread's own state; every thread starts from the same seeds, so each
// thread draws the same sequence, and what a caller draws depends on what its thread drew before. The
// bodies of parallel loops draw keyed numbers instead (Engine/KeyedRandom.h).
u32 RandomU32();
// Uniform in [a, b]; both ends are reachable.
float RandomFloat(float a, float b);
// u, uniform over the 32-bit values, turned into [a, b] as RandomFloat turns its own: rounded to the
// nearest float, so that values near 2^32 give exactly b.
float FloatInRange(u32 u, float a, float b);

// --- Angles ------------------------------------------------------------------------------------

// Arctangent of y / x in [-pi, pi], within about 0.005 radians, for per-agent loops.
float FastAtan2(float y, float x);
// Angle of v from the +y axis toward +x; 0 for the zero vector or NaN input.
float AngleFromY(glm::vec2 v);
// Cross product of (a - o) and (b - o): positive when o, a, b turn counter-clockwise (y up).
float Cross2D(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b);
glm::vec2 Midpoint(glm::vec2 a, glm::vec2 b);

// --- Easing ------------------------------------------------------------------------------------
// Both clamp to [0, 1] outside [e0, e1]; with e0 == e1 they are a step at e0 (0 below, 1 from e0 on).

float SmoothStep(float e0, float e1, float x);
// Rises with slope 2 at both ends and 0.5 in the middle; eases the camera's zoom speed.
float AntiSmoothStep(float e0, float e1, float x);

// --- Line fit and convex hull ------------------------------------------------------------------

// Least-squares line through the points: line = (slope, intercept, r squared). False for fewer than
// two points or a vertical line; false for a horizontal line too, but slope and intercept are set.
bool FitLine(glm::vec3& line, std::span<const glm::vec2> points);
glm::vec2 LinePointAt(const glm::vec3& line, float x);

// Convex hull without collinear points, starting at the lexicographically smallest point and running
// counter-clockwise with y up. Sorts `points` in place. Fewer than two points give an empty hull.
std::vector<glm::vec2> ConvexHull(std::span<glm::vec2> points);
