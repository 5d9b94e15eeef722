/*
 * Rebuilds the frame's visible lists and draws from them. Update must run before the draw passes,
 * which walk the lists it left behind.
 */
#include "graphics/GraphicsScene.h"

#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/ParticleSystem.h"
#include "graphics/PathController.h"
#include "graphics/Renderable.h"

void GraphicsScene::Update(float frameTime) {
  // The infos append to these lists, so without clearing, last frame's entries would be drawn
  // again.
  mVisibleRenderables.clear();
  mVisibleBoids.clear();
  mVisibleParticles.clear();
  for (BasicGraphicInfo* info : mGraphicInfos) info->Update(frameTime, *this);
  // Controllers run after the infos, which therefore see a controller's changes on the next
  // Update.
  for (PathController* controller : mPathControllers) controller->Update(frameTime);
}

void GraphicsScene::DrawBoids() {
  for (BoidRender* boids : mVisibleBoids) boids->Render(mDevice);
}

void GraphicsScene::DrawDirect() {
  for (Renderable* model : mVisibleRenderables) model->Draw(mDevice);
}

void GraphicsScene::DrawShadowsDirect() {
  for (Renderable* model : mVisibleRenderables) model->DrawShadowDirect(mDevice);
}

void GraphicsScene::DrawParticles() {
  ParticleRenderer::BeginStates(mDevice);
  for (ParticleSystem* particles : mVisibleParticles) particles->Render(mDevice);
  ParticleRenderer::EndStates(mDevice);
}
