// What the battle screen draws over the battle world, and its two view windows.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

void FieldSimClient::Render() { m_server.Render(m_camera); }
void FieldSimClient::DrawDivisionDeck() {}
void FieldSimClient::DrawMinimap() {}
void FieldSimClient::RenderSelectedRings() {}
void FieldSimClient::RenderMarkers() {}
void FieldSimClient::RenderOrderPreview() {}
glm::ivec2 FieldSimClient::ScreenSize() const { return {0, 0}; }
