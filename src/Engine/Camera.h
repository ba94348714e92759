#pragma once
// The 2D orthographic camera through which the battlefield and the map tool are seen. World y grows
// downward on the screen, and the position is the world point shown at the window's top-left corner.
// Main thread only.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Types.h"

class Camera {
public:
    static constexpr i32 PROJECTION_ORTHOGRAPHIC = 1;

    // One world unit per pixel to begin with.
    Camera(const glm::vec3& position, float viewport_width, float viewport_height, i32 projection = PROJECTION_ORTHOGRAPHIC);

    // Window pixel to world point. Only the orthographic mode converts; mode 0 gives (-1, -1) and any
    // other mode (0, 0).
    glm::vec2 ScreenToWorld(i64 x, i64 y) const;
    // The orthographic conversion whatever the mode, with z = 1.
    glm::vec3 ScreenToWorld3(i64 x, i64 y) const;
    // ScreenToWorld of the mouse position that SDL reports.
    glm::vec2 MouseWorldPosition() const;
    glm::vec2 WorldToScreen(glm::vec2 world) const;

    glm::vec2 GetCenter() const;
    void CenterOn(glm::vec2 p);

    // One mouse-wheel step, keeping the centre: direction > 0 zooms out, anything else zooms in. The
    // step slows down close in; the closest view is 8 world units high.
    void Zoom(float direction);
    // Keyboard panning for one frame of dt milliseconds, a quarter of the view's width per second:
    // W/A/S/D or the arrow keys, read from SDL. Opposite keys cancel.
    void Pan(float dt_ms);
    // The same with a key-state array indexed by SDL scancode (SDL_GetKeyboardState's layout).
    void Pan(float dt_ms, const u8* key_states);

    // New viewport in pixels, same world units per pixel; the top-left stays put. A size that is not
    // positive (a minimised window) is ignored.
    void Resize(float width, float height);

    // Inside the view grown by margin on every side, edges included. Inline: the agent renderer asks
    // it of every soldier in every frame.
    bool IsVisible(const glm::vec2& p, float margin) const {
        return m_position.x - margin <= p.x && p.x <= m_position.x + m_view_size.x + margin &&
               m_position.y - margin <= p.y && p.y <= m_position.y + m_view_size.y + margin;
    }

    // Projection times view, recomputed on every call.
    glm::mat4 GetViewProjection() const;

    // Viewport size / 8: the view width below which zooming slows down.
    glm::vec2 ZoomEaseSize() const;

    const glm::vec3& GetPosition() const { return m_position; }
    void SetPosition(const glm::vec3& position) { m_position = position; }
    // Adds an offset to x and y (a drag's pan offset).
    void Move(glm::vec2 offset) {
        m_position.x += offset.x;
        m_position.y += offset.y;
    }
    // Rotation angles in degrees about the x, y and z axes.
    const glm::vec3& GetAngles() const { return m_angles; }
    void SetAngles(const glm::vec3& degrees) { m_angles = degrees; }
    i32 GetProjection() const { return m_projection; }
    // Viewport size in pixels.
    glm::vec2 GetViewport() const { return m_viewport; }
    // Visible size in world units.
    glm::vec2 GetViewSize() const { return m_view_size; }
    void SetViewSize(glm::vec2 size) { m_view_size = size; }

private:
    glm::vec3 m_position;
    glm::vec3 m_angles{0.0f, 0.0f, 0.0f};
    i32 m_projection;
    glm::vec2 m_viewport;
    glm::vec2 m_view_size;
    float m_near = -100000.0f;
    float m_far = 10000.0f;
};
