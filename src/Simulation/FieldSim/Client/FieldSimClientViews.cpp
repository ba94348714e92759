// What the battle screen draws over the battle world (selection rings, division markers, the order
// preview) and its two view windows, the division deck and the minimap.
#include <imgui.h>

#include "Engine/Engine.h"
#include "Renderer/ArrowRenderer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/FillInstances.h"
#include "Renderer/LineRenderer.h"
#include "Simulation/FieldSim/Client/DivisionDeckWindow.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/MinimapWindow.h"
#include "Simulation/FieldSim/Client/OrderPreview.h"
#include "Simulation/FieldSim/Client/SceneInstances.h"

namespace {

// FillInstances is asked for records.size() slots. The callback copies every record into the span
// it gets and reports all of them written; an empty vector asks for none.
template <class Buffer, class Record>
void Upload(Buffer& buffer, const std::vector<Record>& records) {
    FillInstances(buffer, records.size(), [&records](std::span<Record> out) {
        std::copy(records.begin(), records.end(), out.begin());
        return records.size();
    });
}

}  // namespace

// --- Scene pass -------------------------------------------------------------------------------------

void FieldSimClient::Render() {
    // The world is drawn first, then the overlays on top of it.
    m_server.Render(m_camera);
    // Outlines queued by the markers and the preview of the previous frame.
    m_line_renderer->Render(m_camera.GetViewProjection());
    RenderSelectedRings();
    // Arrows are cleared each frame before RenderMarkers, which is their only writer. With markers
    // hidden, no arrows from the last frame are drawn.
    m_arrows->Clear();
    RenderMarkers();
    RenderOrderPreview();
    m_arrow_renderer->Draw(m_camera.GetViewProjection(), *m_arrows, ScreenSize(), 0.0f, 0);
}

glm::ivec2 FieldSimClient::ScreenSize() const {
    return {static_cast<int>(m_engine->GetWidth()), static_cast<int>(m_engine->GetHeight())};
}

// The one circle buffer serves rings, markers and the preview in turn: each pass uploads and draws
// at once, before the next pass overwrites it.
void FieldSimClient::RenderSelectedRings() {
    Upload(*m_circles, SelectedRings(m_selected_positions));
    m_circle_renderer->Draw(m_camera.GetViewProjection(), *m_circles, ScreenSize(), 0.0f, 0);
}

void FieldSimClient::RenderMarkers() {
    if (!m_show_markers || m_markers.empty()) {
        // Only the circles need clearing here; Render already emptied the arrows.
        m_circles->Clear();
        return;
    }
    const MarkerBatch batch = BuildMarkerBatch(m_markers);
    // These lines join the line renderer's queue, which Render draws before this pass.
    for (const Line& line : batch.lines) m_line_renderer->AddLine(line);
    Upload(*m_arrows, batch.arrows);
    Upload(*m_circles, batch.circles);
    m_circle_renderer->Draw(m_camera.GetViewProjection(), *m_circles, ScreenSize(), 0.0f, 0);
}

void FieldSimClient::RenderOrderPreview() {
    const DragArrow& drag = m_orders.GetArrow();
    if (!drag.IsRunning()) {
        // Invalidating the cache makes the next drag build its preview afresh rather than match an
        // old key.
        m_preview_cache.Invalidate();
        return;
    }
    // The key holds division ids, not copies. m_selected_divs_version stands in for the copied
    // divisions' contents, so a refresh of m_selected_divs changes the key even when the ids
    // match.
    const OrderPreviewKey key{drag.GetArrow(), m_selected_div_ids, m_selected_divs_version, m_show_deployment};
    const OrderPreview& preview = m_preview_cache.Get(key, [this, &drag] {
        const std::vector<PreviewDivision> divisions = PreviewDivisionsOf(m_selected_divs);
        const std::vector<Rect> zones = m_server.GetDeploymentZones();
        // The preview is built from the copied divisions, the server's deployment zones and
        // whether deployment is still running.
        return BuildOrderPreview(drag.GetArrow(), divisions, zones, m_show_deployment);
    });
    for (const Line& line : preview.lines) m_line_renderer->AddLine(line);
    Upload(*m_circles, preview.rings);
    m_circle_renderer->Draw(m_camera.GetViewProjection(), *m_circles, ScreenSize(), 0.0f, 0);
}

// --- Windows ----------------------------------------------------------------------------------------

void FieldSimClient::DrawDivisionDeck() {
    const DeckFrame frame = ::DrawDivisionDeck(m_deck, m_selected_div_ids);
    // Saved for DrawMinimap later in this frame, which sits right of this rectangle.
    m_deck_rect = frame.window;
    if (frame.selection_changed) RefreshSelection();
    if (frame.centre_on) {
        // try_get yields null when the entity no longer has a Division, and then the camera stays
        // put.
        if (const Division* d = m_server.GetRegistry().try_get<Division>(*frame.centre_on)) m_camera.CenterOn(d->GetCenterOfMass());
    }
}

void FieldSimClient::DrawMinimap() {
    // MinimapScene only holds spans, so this local vector keeps the zones alive through the
    // DrawMinimap call.
    const std::vector<Rect> zones = m_server.GetDeploymentZones();
    const MinimapScene scene{m_markers, zones, m_show_deployment, m_map_width};
    const MinimapFrame frame = ::DrawMinimap(m_camera, scene, m_deck_rect);
    m_minimap_rect = frame.window;
    // A zoom through the minimap refreshes the ambience volume just as a wheel zoom over the field
    // does.
    if (frame.zoomed) m_engine->GetAudio().SetAmbience(AmbienceVolume());
}
