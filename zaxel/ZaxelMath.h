#pragma once
// The engine's small math library: vectors, rotation quaternions, 4x4
// matrices in the D3DX9 layout and the random functions.
//
// The engine's own matrix helpers act on column vectors (matrix times
// vector); D3DX9 and the graphics code use row vectors. The Matrix type has
// the D3DX9 layout (16 floats, row by row) so the two can be exchanged.

#include <cstdint>

extern const float kPi;

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vector3& operator+=(const Vector3& v);
  Vector3& operator-=(const Vector3& v);
  Vector3& operator*=(float s);
  Vector3& operator/=(float s);
  Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // One division: the components are multiplied by the reciprocal.
  Vector3 operator/(float s) const;
  bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3& v) const { return !(*this == v); }

  // Each component's magnitude strictly below 1e-5.
  bool IsZero() const;
  Vector3 Cross(const Vector3& v) const;
  float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
  float Length() const;
  float LengthSquared() const { return x * x + y * y + z * z; }
  // In place; a vector of length exactly 0 is left unchanged.
  Vector3& Normalize();
  Vector3 GetNormalized() const;
};
static_assert(sizeof(Vector3) == 12);

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }
Vector3 Cross(const Vector3& a, const Vector3& b);
inline float Dot(const Vector3& a, const Vector3& b) { return a.Dot(b); }

struct Matrix {
  // Row-major: element (r, c) at m[4r + c].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator()(int row, int col) { return m[4 * row + col]; }
  float operator()(int row, int col) const { return m[4 * row + col]; }

  static Matrix Identity() { return Matrix(); }
  // this . m, computed into a temporary.
  Matrix operator*(const Matrix& other) const;
  Matrix Transpose() const;
  // The upper 3x3 part times (v, 0) as a column; the fourth column is ignored.
  Vector3 TransformNormal(const Vector3& v) const;
};
static_assert(sizeof(Matrix) == 64);

// Rotation about an axis, in the same convention as Quaternion::ToMatrix.
Matrix MatrixFromAxisAngle(const Vector3& axis, float angle);
void MatrixFromAxisAngle(Matrix& out, const Vector3& axis, float angle);

// Stored w, x, y, z (the scalar part first). Identity is (1, 0, 0, 0).
struct Quaternion {
  float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  Quaternion operator+(const Quaternion& q) const { return {w + q.w, x + q.x, y + q.y, z + q.z}; }
  // Hamilton product: q is applied first, then this.
  Quaternion operator*(const Quaternion& q) const;
  bool operator==(const Quaternion& q) const {
    return w == q.w && x == q.x && y == q.y && z == q.z;
  }

  static Quaternion Scale(float s, const Quaternion& q) {
    return {s * q.w, s * q.x, s * q.y, s * q.z};
  }
  // Squared length below 1e-5 gives the identity.
  Quaternion& Normalize();
  // The axis is not normalised.
  static Quaternion FromAxisAngle(const Vector3& axis, float angle);
  // R times a column vector rotates it by this quaternion.
  Matrix ToMatrix() const;
  void Rotate(Vector3& v) const;
  // The shortest arc from direction a to direction b; for opposite
  // directions a half turn about the axis across a nearest the vertical.
  static Quaternion RotationBetween(const Vector3& a, const Vector3& b);
  static Quaternion Slerp(float t, const Quaternion& q1, const Quaternion& q2);
};
static_assert(sizeof(Quaternion) == 16);

// ---- random numbers ----
// The engine's own generator, 0..32767, so results do not depend on the
// C library's range.
constexpr int kRandMax = 32767;
void SeedRandom(unsigned seed);
int Rand();
int RandomInt(int a, int b);
float RandomFloat(float a, float b);
Vector3 RandomUnitVector();
Vector3 RandomVector();
