/*
 * Copies the front light's position as main light; an empty list keeps the old one.
 */
#include "graphics/SceneLighting.h"

#include "graphics/Light.h"
#include "zaxel/ZaxelTemplates.h"

void SceneLighting::RemoveLight(Light* light) { RemoveElement(mLights, light); }

void SceneLighting::UpdateMainLight() {
  if (!mLights.empty()) mMainLight = mLights.front()->GetPosition();
}
