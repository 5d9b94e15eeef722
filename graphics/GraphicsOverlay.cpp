// The text overlay and the loading screen.

#include "graphics/GraphicsZaxel.h"

void GraphicsZaxel::DrawOverlay() {}

void GraphicsZaxel::ShowLoadingScreen() {}

void GraphicsZaxel::HideLoadingScreen() {}
