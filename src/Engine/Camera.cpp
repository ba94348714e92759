/*
 * Keeps a 2D orthographic view as a top-left world position plus a visible size in world units,
 * set against a viewport in pixels, and converts between the two spaces. ScreenToWorld, GetCenter,
 * CenterOn and IsVisible work from the position and the view size alone. GetViewProjection also
 * applies the rotation angles, and WorldToScreen maps points through that matrix. Zoom and Resize
 * change the view size, with Zoom keeping the centre and Resize the top-left. Pan and
 * MouseWorldPosition read SDL's keyboard and mouse state directly.
 */
#include "Engine/Camera.h"

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "Engine/MathKit.h"

namespace {
// Turns the degree angles in m_angles into the radians that glm::rotate takes.
constexpr float kDegToRad = 0.017453292f;
// The closest zoom shows this many world units vertically.
constexpr float kMinViewHeight = 8.0f;
// World units of height added or removed by one wheel step at full speed; the width changes by
// aspect times as much.
constexpr float kZoomStep = 20.0f;
}  // namespace

Camera::Camera(const glm::vec3& position, float viewport_width, float viewport_height, i32 projection)
    : m_position(position), m_projection(projection), m_viewport(viewport_width, viewport_height), m_view_size(viewport_width, viewport_height) {}

glm::vec2 Camera::ScreenToWorld(i64 x, i64 y) const {
    if (m_projection == PROJECTION_ORTHOGRAPHIC) {
        // The pixel's fraction of the viewport, times the view size, offset by the position: with
        // a viewport 800 wide, a view 400 wide and x = 200, that is 100 + position.x.
        return {static_cast<float>(x) / m_viewport.x * m_view_size.x + m_position.x, static_cast<float>(y) / m_viewport.y * m_view_size.y + m_position.y};
    }
    if (m_projection == 0) return {-1.0f, -1.0f};
    return {0.0f, 0.0f};
}

glm::vec3 Camera::ScreenToWorld3(i64 x, i64 y) const {
    return {static_cast<float>(x) / m_viewport.x * m_view_size.x + m_position.x, static_cast<float>(y) / m_viewport.y * m_view_size.y + m_position.y, 1.0f};
}

glm::vec2 Camera::MouseWorldPosition() const {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return ScreenToWorld(x, y);
}

glm::vec2 Camera::WorldToScreen(glm::vec2 world) const {
    const glm::mat4 m = GetViewProjection();
    // Only the x and y columns and the translation are used, so the point is taken with z = 0 and
    // w = 1.
    const float nx = m[0][0] * world.x + m[1][0] * world.y + m[3][0];
    const float ny = m[0][1] * world.x + m[1][1] * world.y + m[3][1];
    // Normalised device coordinates run from -1 to 1; y is flipped, so ny = 1 lands on pixel row
    // 0.
    return {(nx + 1.0f) * 0.5f * m_viewport.x, m_viewport.y - (ny + 1.0f) * 0.5f * m_viewport.y};
}

glm::vec2 Camera::GetCenter() const { return {0.5f * m_view_size.x + m_position.x, 0.5f * m_view_size.y + m_position.y}; }

void Camera::CenterOn(glm::vec2 p) {
    // Inverse of GetCenter: the top-left is set half a view to the up-left of p.
    m_position.x = p.x - 0.5f * m_view_size.x;
    m_position.y = p.y - 0.5f * m_view_size.y;
}

void Camera::Zoom(float direction) {
    const float sign = direction > 0.0f ? 1.0f : -1.0f;
    const float aspect = m_viewport.x / m_viewport.y;
    // Full speed while a world unit is at most 8 pixels wide, easing off as the view narrows below that.
    const float ease = AntiSmoothStep(0.0f, m_viewport.x / 8.0f, m_view_size.x);
    const float step = ease * kZoomStep * sign;
    // Example: aspect 4/3 and a step of 15 give a view 20 wider and 15 taller.
    float height = m_view_size.y + step;
    float width = m_view_size.x + aspect * step;
    // The clamp keeps the viewport's aspect; with aspect 4/3 the smallest view is about 10.67 by 8
    // units.
    if (aspect * kMinViewHeight > width || height < kMinViewHeight) {
        width = aspect * kMinViewHeight;
        height = kMinViewHeight;
    }
    // Old centre minus half the new size: from (0, 0) at 800 by 600 to 820 by 615, the top-left
    // moves to (-10, -7.5).
    m_position.x = (m_position.x + 0.5f * m_view_size.x) - 0.5f * width;
    m_position.y = (m_position.y + 0.5f * m_view_size.y) - 0.5f * height;
    m_view_size = {width, height};
}

void Camera::Pan(float dt_ms) { Pan(dt_ms, SDL_GetKeyboardState(nullptr)); }

void Camera::Pan(float dt_ms, const u8* key_states) {
    // At 1000 ms s is a quarter of the view width; at 16 ms with a view 800 wide it is 3.2 units.
    const float s = dt_ms * m_view_size.x / 4000.0f;
    if (key_states[SDL_SCANCODE_W] || key_states[SDL_SCANCODE_UP]) m_position.y -= s;
    if (key_states[SDL_SCANCODE_S] || key_states[SDL_SCANCODE_DOWN]) m_position.y += s;
    if (key_states[SDL_SCANCODE_A] || key_states[SDL_SCANCODE_LEFT]) m_position.x -= s;
    if (key_states[SDL_SCANCODE_D] || key_states[SDL_SCANCODE_RIGHT]) m_position.x += s;
}

void Camera::Resize(float width, float height) {
    // A zero size would divide the view by zero on the next resize and leave NaN in it for good.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    if (m_viewport.x > 0.0f && m_viewport.y > 0.0f) {
        // Scales the view by the same factor as the viewport: going from 800 to 1600 pixels wide
        // doubles the visible width.
        m_view_size.y = height / m_viewport.y * m_view_size.y;
        m_view_size.x = width / m_viewport.x * m_view_size.x;
    } else {
        // Built without a usable size: start over at one world unit per pixel.
        m_view_size = {width, height};
    }
    m_viewport = {width, height};
}

glm::mat4 Camera::GetViewProjection() const {
    // Top 0 and bottom view.y make y grow downward on the screen.
    const glm::mat4 projection = glm::ortho(0.0f, m_view_size.x, m_view_size.y, 0.0f, m_near, m_far);
    // Looks down -z from z = 1 with +y as up; the x, y and z rotations are then applied in that
    // order about the view's axes.
    glm::mat4 view = glm::lookAt(glm::vec3(m_position.x, m_position.y, 1.0f), glm::vec3(m_position.x, m_position.y, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    view = glm::rotate(view, m_angles.x * kDegToRad, glm::vec3(1.0f, 0.0f, 0.0f));
    view = glm::rotate(view, m_angles.y * kDegToRad, glm::vec3(0.0f, 1.0f, 0.0f));
    view = glm::rotate(view, m_angles.z * kDegToRad, glm::vec3(0.0f, 0.0f, 1.0f));
    return projection * view;
}

// The same threshold that Zoom passes to AntiSmoothStep for the width.
glm::vec2 Camera::ZoomEaseSize() const { return m_viewport / 8.0f; }
