/*
 * Vector, matrix and quaternion arithmetic, plus random draws. Rotations share one convention, a
 * matrix times a column vector, so Rotate turns its quaternion into a matrix and passes the vector
 * through TransformNormal. Products, FromAxisAngle and Slerp do not renormalise their results, so
 * unit inputs are up to the caller. The random helpers share one global state that Rand advances,
 * so the seed and the order of calls fix the sequence.
 */
#include "zaxel/ZaxelMath.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

// asin(1) is half of pi. Static initialisers in other source files must not count on this value
// being set yet.
const float kPi = 2.0f * std::asin(1.0f);

Vector3& Vector3::operator+=(const Vector3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

Vector3& Vector3::operator-=(const Vector3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

Vector3& Vector3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

Vector3& Vector3::operator/=(float s) {
  x /= s;
  y /= s;
  z /= s;
  return *this;
}

Vector3 Vector3::operator/(float s) const {
  float inverse = 1.0f / s;
  return {x * inverse, y * inverse, z * inverse};
}

bool Vector3::IsZero() const {
  return std::fabs(x) < 1e-5f && std::fabs(y) < 1e-5f && std::fabs(z) < 1e-5f;
}

Vector3 Vector3::Cross(const Vector3& v) const {
  return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

Vector3 Cross(const Vector3& a, const Vector3& b) { return a.Cross(b); }

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3& Vector3::Normalize() {
  float length = Length();
  // A zero length would make the reciprocal infinite and the components NaN.
  if (length == 0.0f) return *this;
  float inverse = 1.0f / length;
  x *= inverse;
  y *= inverse;
  z *= inverse;
  return *this;
}

Vector3 Vector3::GetNormalized() const {
  Vector3 copy = *this;
  return copy.Normalize();
}

Matrix Matrix::operator*(const Matrix& other) const {
  // A separate result keeps both operands intact during the sums, so m = m * m works.
  Matrix result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += (*this)(r, k) * other(k, c);
      result(r, c) = sum;
    }
  }
  return result;
}

Matrix Matrix::Transpose() const {
  Matrix result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result(r, c) = (*this)(c, r);
  return result;
}

Vector3 Matrix::TransformNormal(const Vector3& v) const {
  const Matrix& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// The axis must have unit length. For axis (0, 0, 1) and a quarter turn, c = 0 and s = t = 1, so
// out(1, 0) = 1 and x turns into y.
void MatrixFromAxisAngle(Matrix& out, const Vector3& axis, float angle) {
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  out = Matrix();
  out(0, 0) = t * x * x + c;
  out(0, 1) = t * x * y - s * z;
  out(0, 2) = t * x * z + s * y;
  out(1, 0) = t * x * y + s * z;
  out(1, 1) = t * y * y + c;
  out(1, 2) = t * y * z - s * x;
  out(2, 0) = t * x * z - s * y;
  out(2, 1) = t * y * z + s * x;
  out(2, 2) = t * z * z + c;
}

Matrix MatrixFromAxisAngle(const Vector3& axis, float angle) {
  Matrix out;
  MatrixFromAxisAngle(out, axis, angle);
  return out;
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
  return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
          w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
}

Quaternion& Quaternion::Normalize() {
  float squared = w * w + x * x + y * y + z * z;
  if (squared < 1e-5f) {
    *this = Quaternion();
    return *this;
  }
  float inverse = 1.0f / std::sqrt(squared);
  w *= inverse;
  x *= inverse;
  y *= inverse;
  z *= inverse;
  return *this;
}

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float angle) {
  float s = std::sin(angle / 2.0f);
  return {std::cos(angle / 2.0f), axis.x * s, axis.y * s, axis.z * s};
}

// The diagonal uses all four squares, so a non-unit quaternion also scales by its squared length:
// (2, 0, 0, 0) gives 4 on the diagonal.
Matrix Quaternion::ToMatrix() const {
  Matrix r;
  r(0, 0) = w * w + x * x - y * y - z * z;
  r(0, 1) = 2 * (x * y - w * z);
  r(0, 2) = 2 * (x * z + w * y);
  r(1, 0) = 2 * (x * y + w * z);
  r(1, 1) = w * w - x * x + y * y - z * z;
  r(1, 2) = 2 * (y * z - w * x);
  r(2, 0) = 2 * (x * z - w * y);
  r(2, 1) = 2 * (y * z + w * x);
  r(2, 2) = w * w - x * x - y * y + z * z;
  return r;
}

void Quaternion::Rotate(Vector3& v) const { v = ToMatrix().TransformNormal(v); }

namespace {

// A half turn taking direction a to -a. Of the axes across a it takes the
// one nearest the vertical, so a level direction turns about the up axis
// and what stands upright stays upright.
Quaternion HalfTurnAcross(const Vector3& a) {
  const Vector3 along = a.GetNormalized();
  for (const Vector3& hint : {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)}) {
    // Removing the part of the hint that lies along a leaves an axis perpendicular to it. For a
    // vertical a nothing remains of the up hint, so the z axis is tried next.
    Vector3 axis = hint - along * along.Dot(hint);
    if (axis.LengthSquared() > 1e-6f) {
      axis.Normalize();
      return Quaternion(0.0f, axis.x, axis.y, axis.z);
    }
  }
  return Quaternion();
}

}  // namespace

Quaternion Quaternion::RotationBetween(const Vector3& a, const Vector3& b) {
  Vector3 h = (a + b).GetNormalized();
  // Opposite directions have no halfway direction to turn through.
  if (h.LengthSquared() == 0.0f) return HalfTurnAcross(a);
  // For unit a and b, a.Dot(h) is the cosine of half the angle and the cross product is the axis
  // times its sine. From (1, 0, 0) to (0, 1, 0), w and z are both about 0.707, a quarter turn
  // about z.
  Vector3 axis = a.Cross(h);
  Quaternion q(a.Dot(h), axis.x, axis.y, axis.z);
  if (q.w == 0.0f) {
    Vector3 n = Vector3(q.x, q.y, q.z).GetNormalized();
    q.x = n.x;
    q.y = n.y;
    q.z = n.z;
  }
  return q;
}

Quaternion Quaternion::Slerp(float t, const Quaternion& q1, const Quaternion& q2) {
  float c = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
  if (c > 1.0f) c = 1.0f;
  float sign = 1.0f;
  // q and -q are the same rotation, so a negative cosine is flipped and q2's weight negated to
  // take the shorter arc: -0.5 becomes 0.5, 60 degrees instead of 120.
  if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  float angle = std::acos(c);
  // Nearly equal inputs would divide by a sine close to zero.
  if (std::fabs(angle) < 1e-4f) return q1;
  float s = std::sin(angle);
  float a = std::sin((1.0f - t) * angle) / s;
  float b = sign * std::sin(t * angle) / s;
  return Scale(a, q1) + Scale(b, q2);
}

namespace {

// The classic linear congruential generator: 15 bits per draw.
uint32_t gRandomState = 1;

// Both 0 and 1 can occur, in steps of 1/32767.
float UnitDraw() { return static_cast<float>(Rand()) * (1.0f / 32767.0f); }

}  // namespace

void SeedRandom(unsigned seed) { gRandomState = seed; }

int Rand() {
  // Unsigned overflow wraps and is part of the generator. From state 1 the new state is
  // 1103527590, and dividing by 65536 gives a draw of 16838.
  gRandomState = gRandomState * 1103515245u + 12345u;
  return static_cast<int>((gRandomState / 65536u) % 32768u);
}

int RandomInt(int a, int b) {
  // Equal bounds consume no draw, so the sequence does not advance.
  if (a == b) return a;
  return a + Rand() % (std::abs(b - a) + 1);
}

float RandomFloat(float a, float b) {
  if (a == b) return a;
  return a + UnitDraw() * std::fabs(b - a);
}

Vector3 RandomUnitVector() {
  // A uniform height and a uniform angle spread the directions evenly over the sphere. The height
  // is drawn first; swapping the draws changes the results for a given seed.
  float z = 2.0f * UnitDraw() - 1.0f;
  float angle = UnitDraw() * 2.0f * kPi - kPi;
  float r = std::sqrt(1.0f - z * z);
  return {std::cos(angle) * r, std::sin(angle) * r, z};
}

Vector3 RandomVector() { return RandomUnitVector(); }
