#include "graphics/GuiSystem.h"

void GuiSystem::Init(d3d9::IDirect3DDevice9* device) {}
void GuiSystem::Update() {}
void GuiSystem::Render() {}
void GuiSystem::OnLostDevice() {}
void GuiSystem::OnResetDevice() {}
void GuiSystem::Release() {}
