// Selection and orders, and the camera controls of the battle screen.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

void FieldSimClient::HandleOrders() {}
void FieldSimClient::HandleWheel(float wheel_y) { ZoomStep(wheel_y); }
void FieldSimClient::ZoomStep(float) {}
void FieldSimClient::PanWithKeyboard() {}
