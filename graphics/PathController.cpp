#include "graphics/PathController.h"

void PathController::Update(float frameTime) {}
