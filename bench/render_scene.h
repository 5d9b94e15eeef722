#pragma once
// The scene of the render benchmark, shared by its two paths.

#include <vector>

#include "zaxel/Color.h"
#include "zaxel/ZaxelMath.h"

namespace bench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kGridSide = 16;
constexpr float kSpacing = 5.0f;
constexpr float kBoxHalf = 1.0f;
constexpr float kGroundHalf = 45.0f;
// As the shipped shadow effect extrudes.
constexpr float kExtrudeLength = 100.0f;
constexpr float kShadowAlpha = 0.5f;

const Vector3 kLight(30.0f, 80.0f, -60.0f);
const Vector3 kEye(0.0f, 70.0f, -75.0f);
const Vector3 kLookAt(0.0f, 0.0f, 0.0f);
const Color kBoxDiffuse(0.8f, 0.2f, 0.1f, 1.0f);
const Color kBoxAmbient(0.2f, 0.05f, 0.02f, 1.0f);
const Color kGroundDiffuse(0.2f, 0.8f, 0.2f, 1.0f);
const Color kGroundAmbient(0.05f, 0.2f, 0.05f, 1.0f);

std::vector<Vector3> BoxPositions();

// The same frames drawn with GL directly; the median frames per second.
double RunRawGL(int frames);

}  // namespace bench
