// The battle screen's "Debug Menu": the window itself is a building block; the screen lends it its
// world, camera, samples, selection and switches for the frame and acts on "Exit".
#include "Engine/Engine.h"
#include "Simulation/FieldSim/Client/DebugMenu.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"

void FieldSimClient::DrawDebugMenu() {
    const DebugMenuFrame frame{m_server,
                               m_camera,
                               &m_engine->GetAudio(),
                               m_engine->GetFPS(),
                               m_engine->GetDeltaTime(),
                               m_engine->GetFrameTimes(),
                               m_stats,
                               m_frame_times,
                               m_selected_agents,
                               m_selected_div_ids,
                               m_fast_forward,
                               m_select_agents,
                               m_select_all_divs};
    if (::DrawDebugMenu(m_show_debug_menu, m_plots, frame).exit) ExitBattle();
}
