// The battle screen's "Debug Menu" and its sections.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

void FieldSimClient::DrawDebugMenu() {}
void FieldSimClient::DrawOptions() {}
void FieldSimClient::DrawGraphs() {}
void FieldSimClient::DrawAgentInspector() {}
void FieldSimClient::DrawDivisionInspector() {}
void FieldSimClient::DrawCommandQueue() {}
