#pragma once
// Four floats worked on at once (internal to physics/). Each lane gets
// exactly the single-precision operation the scalar code would do: packed
// SSE additions, multiplications, divisions and square roots round as the
// scalar ones do, so code written lane for lane like its scalar form gives
// the same bits. Comparisons give masks of whole lanes; Select picks lane by
// lane.

#include <emmintrin.h>

#include <cstdint>

namespace physics_simd {

struct Mask4 {
  __m128 bits;
};

struct Float4 {
  __m128 v;
};

inline Float4 Splat(float value) { return {_mm_set1_ps(value)}; }
inline Float4 FromLanes(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
inline Float4 Load(const float* values) { return {_mm_loadu_ps(values)}; }
inline void Store(float* values, Float4 a) { _mm_storeu_ps(values, a.v); }

inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline Float4 Sqrt(Float4 a) { return {_mm_sqrt_ps(a.v)}; }
// std::fabs: the sign bit cleared.
inline Float4 Abs(Float4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }

// Four rows of four floats become four columns: afterwards a holds the
// first float of each row, b the second, and so on.
inline void Transpose(Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

// std::floor, for lanes below 2^31 in magnitude (others get some value).
inline Float4 Floor(Float4 a) {
  const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(a.v));
  const __m128 whole = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, a.v), _mm_set1_ps(1.0f)));
  // A whole of zero takes the sign of a, as floor(-0) is -0.
  const __m128 zero = _mm_cmpeq_ps(whole, _mm_setzero_ps());
  return {_mm_or_ps(whole, _mm_and_ps(zero, _mm_and_ps(a.v, _mm_set1_ps(-0.0f))))};
}
// The lanes truncated toward zero, as static_cast<int32_t> does for those
// that fit.
inline void TruncateToInts(int32_t* values, Float4 a) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm_cvttps_epi32(a.v));
}

// As the scalar comparisons: false in a lane holding NaN, except for !=.
inline Mask4 operator<(Float4 a, Float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Mask4 operator<=(Float4 a, Float4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline Mask4 operator>(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask4 operator>=(Float4 a, Float4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline Mask4 operator==(Float4 a, Float4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline Mask4 operator!=(Float4 a, Float4 b) { return {_mm_cmpneq_ps(a.v, b.v)}; }

inline Mask4 operator&(Mask4 a, Mask4 b) { return {_mm_and_ps(a.bits, b.bits)}; }
inline Mask4 operator|(Mask4 a, Mask4 b) { return {_mm_or_ps(a.bits, b.bits)}; }
inline Mask4 operator~(Mask4 a) { return {_mm_xor_ps(a.bits, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }
// Bit k set when lane k of the mask is.
inline int Lanes(Mask4 a) { return _mm_movemask_ps(a.bits); }

// 0 in the lanes of the mask, a in the others.
inline Float4 ZeroWhere(Mask4 mask, Float4 a) { return {_mm_andnot_ps(mask.bits, a.v)}; }

// ifTrue in the lanes of the mask, ifFalse in the others.
inline Float4 Select(Mask4 mask, Float4 ifTrue, Float4 ifFalse) {
  return {_mm_or_ps(_mm_and_ps(mask.bits, ifTrue.v), _mm_andnot_ps(mask.bits, ifFalse.v))};
}

// Three lanes of vectors: x, y and z of four vectors.
struct Vector4x3 {
  Float4 x, y, z;
};

inline Vector4x3 operator+(const Vector4x3& a, const Vector4x3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector4x3 operator-(const Vector4x3& a, const Vector4x3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector4x3 operator*(const Vector4x3& a, Float4 s) { return {a.x * s, a.y * s, a.z * s}; }
// x * x + y * y + z * z, added in that order as Vector3::Dot does.
inline Float4 Dot(const Vector4x3& a, const Vector4x3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector4x3 Select(Mask4 mask, const Vector4x3& ifTrue, const Vector4x3& ifFalse) {
  return {Select(mask, ifTrue.x, ifFalse.x), Select(mask, ifTrue.y, ifFalse.y), Select(mask, ifTrue.z, ifFalse.z)};
}

}  // namespace physics_simd
