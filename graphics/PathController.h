#pragma once
// The PathController component ("PathController", CompID 425): moves its
// owner along a curve.

#include "zaxel/Component.h"

class PathController : public Component {
 public:
  void Update(float frameTime);
};
