/*
 * Draws the debug menu's flag switches and reports only the bits the user flipped this frame, as
 * separate set and cleared masks. The flags themselves are left unchanged here.
 */
#include "Simulation/FieldSim/Client/DebugControls.h"

#include <imgui.h>

FlagChanges DrawFlagCheckboxes(u64 flags, std::span<const FlagCheckbox> boxes) {
    FlagChanges changes;
    for (const FlagCheckbox& box : boxes) {
        bool on = (flags & box.bit) != 0;
        // Checkbox returns true only on a click, so a box left alone adds nothing to either mask.
        if (ImGui::Checkbox(box.label, &on)) {
            if (on) changes.set |= box.bit;
            else changes.cleared |= box.bit;
        }
    }
    return changes;
}

FlagChanges DrawRunControls(u64 flags, bool& fast_forward) {
    FlagChanges changes;
    if (flags & SIM_PAUSED) {
        if (ImGui::Button("Unpause")) changes.cleared |= SIM_PAUSED;
        ImGui::SameLine();
        // "Tick" sets the step bit while the pause bit stays set.
        if (ImGui::Button("Tick")) changes.set |= SIM_STEP_ONCE;
    } else if (ImGui::Button("Pause")) {
        changes.set |= SIM_PAUSED;
    }
    if (ImGui::Checkbox("Fast forward >>>", &fast_forward)) {
        if (fast_forward) changes.set |= SIM_FAST_FORWARD;
        else changes.cleared |= SIM_FAST_FORWARD;
    }
    return changes;
}
