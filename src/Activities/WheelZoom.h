#pragma once
// Mouse-wheel zoom of the map tool: one camera step per started wheel notch.
#include "Engine/Types.h"

class Camera;

// Signed number of camera zoom steps for a frame's wheel amount: a wheel turned toward the user
// (negative) zooms out, ceil(|w|) steps, given as a positive count; away from the user zooms in,
// ceil(w) steps, given as a negative count. 0 for no movement (and for NaN).
i32 WheelZoomSteps(float wheel);

// Applies WheelZoomSteps to the camera: Camera::Zoom(1) per step out, Camera::Zoom(-1) per step in.
void ApplyWheelZoom(Camera& camera, float wheel);
