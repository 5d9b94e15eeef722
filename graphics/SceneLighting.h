#pragma once
// The lights of the scene (in registration order, not owned), the main
// light position the shared constants use, and the ambient colour every
// render method adds to its material's.

#include <vector>

#include "zaxel/Color.h"
#include "zaxel/ZaxelMath.h"

class Light;

class SceneLighting {
 public:
  void Init() { mAmbient = Color(0.0f, 0.0f, 0.0f, 0.0f); }
  void AddLight(Light* light) { mLights.push_back(light); }
  // The last light takes the place of the removed one.
  void RemoveLight(Light* light);
  // The first light's position, when there is a light.
  void UpdateMainLight();

  const Vector3& GetMainLightPosition() const { return mMainLight; }
  const Color& GetAmbient() const { return mAmbient; }
  const std::vector<Light*>& GetLights() const { return mLights; }

 private:
  Vector3 mMainLight;
  std::vector<Light*> mLights;
  Color mAmbient;
};
