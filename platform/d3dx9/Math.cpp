/*
 * Builds, combines and applies 4x4 float matrices for row vectors: a vector is multiplied from the
 * left, translation sits in the bottom row, and in a * b the effect of a comes first. The builders
 * start from a default matrix, which is the identity, and set only the cells that differ. Larger
 * transforms are products of the simple ones, and the camera and rotation code rests on the vector
 * helpers at the end. Functions with an out parameter return it, so calls can be nested; only the
 * inverse may return null instead.
 */
#include <cmath>
#include <cstring>

#include "platform/d3dx9/D3DX9Math.h"

namespace d3dx9 {

// The builders below rely on this identity: they leave cells such as m[3][3] unset and expect 1
// there.
D3DXMATRIX::D3DXMATRIX() : D3DMATRIX{} {
  m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// Reads sixteen floats row by row, so the translation is expected in elements 12 to 14.
D3DXMATRIX::D3DXMATRIX(const float* sixteen) : D3DMATRIX{} {
  std::memcpy(m, sixteen, sizeof(m));
}

// Applies this matrix first and other second.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX result;
  D3DXMatrixMultiply(&result, this, &other);
  return result;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  return out;
}

// The product is gathered in a local, so out may be a or b. Order matters: moving by 1 along x and
// then scaling by 2 takes the origin to 2, while scaling first takes it to 1.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      r.m[row][col] = a->m[row][0] * b->m[0][col] + a->m[row][1] * b->m[1][col] +
                      a->m[row][2] * b->m[2][col] + a->m[row][3] * b->m[3][col];
    }
  }
  *out = r;
  return out;
}

// Works in a local so that out may be m; in place, half the cells would be overwritten before they
// were read. For a pure rotation the result is also its inverse, which D3DXMatrixTransformation
// uses.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r.m[row][col] = m->m[col][row];
  }
  *out = r;
  return out;
}

// Divides the adjugate, the transposed matrix of cofactors, by the determinant. A zero determinant
// returns null and leaves out unchanged, though the determinant is still reported if asked for.
// Because out is written last, it may be the source matrix.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix) {
  // The matrix is read as a flat array, a[row * 4 + column], and inv uses the same layout.
  const float* a = &matrix->m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first row, whose cofactors stand in the first column of inv. For a scaling
  // by 2, 4 and 5, inv[0] is 20 and det is 2 * 20 = 40, so the first cell ends as 20 / 40 = 0.5.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (determinant) *determinant = det;
  // Only an exact zero is refused. A nearly singular matrix is still inverted and may give very
  // large values.
  if (det == 0.0f) return nullptr;
  float scale = 1.0f / det;
  for (float& value : inv) value *= scale;
  std::memcpy(out->m, inv, sizeof(inv));
  return out;
}

// Makes a view matrix with the camera at the origin looking along +z. From eye (0, 0, -5) towards
// the origin with y up, the axes are x, y and z themselves and m[3][2] is 5, so the origin lands 5
// units ahead. If eye equals at, or up is parallel to the view, the cross product is zero and so
// are the axes made from it.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zAxis = *at - *eye, xAxis, yAxis;
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  // Needs no normalising: the cross product of two perpendicular unit vectors already has length
  // 1.
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  D3DXMATRIX& r = *out;
  r = D3DXMATRIX();
  // The axes go into the columns, so multiplying a row vector takes its dot product with each
  // axis.
  r.m[0][0] = xAxis.x, r.m[0][1] = yAxis.x, r.m[0][2] = zAxis.x;
  r.m[1][0] = xAxis.y, r.m[1][1] = yAxis.y, r.m[1][2] = zAxis.y;
  r.m[2][0] = xAxis.z, r.m[2][1] = yAxis.z, r.m[2][2] = zAxis.z;
  // Moves the eye to the origin, measured along the camera's own axes.
  r.m[3][0] = -D3DXVec3Dot(&xAxis, eye);
  r.m[3][1] = -D3DXVec3Dot(&yAxis, eye);
  r.m[3][2] = -D3DXVec3Dot(&zAxis, eye);
  return out;
}

// The angle is vertical and in radians, and aspect is width over height. Angle and aspect must not
// be zero, and the two planes must differ, because each is used in a division.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
  float yScale = 1.0f / std::tan(fovY / 2.0f);
  float xScale = yScale / aspect;
  D3DXMATRIX r;
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  // Together with m[3][2] this maps depth to 0 at zNear and 1 at zFar after the division by w.
  // With planes 1 and 101 the cells are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101
  // = 1.
  r.m[2][2] = zFar / (zFar - zNear);
  // Copies the view depth into w, the later divisor; m[3][3] must therefore lose the 1 it has from
  // the identity.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  r.m[3][3] = 0.0f;
  *out = r;
  return out;
}

// The angle is in radians and the axis may have any length but zero: a zero axis stays zero and
// leaves just cos(angle) on the diagonal, which is no rotation. A quarter turn about z sets
// m[0][1] to 1 and m[1][0] to -1, taking (1, 0, 0) to (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  D3DXMATRIX r;
  r.m[0][0] = t * n.x * n.x + c;
  r.m[0][1] = t * n.x * n.y + s * n.z;
  r.m[0][2] = t * n.x * n.z - s * n.y;
  r.m[1][0] = t * n.x * n.y - s * n.z;
  r.m[1][1] = t * n.y * n.y + c;
  r.m[1][2] = t * n.y * n.z + s * n.x;
  r.m[2][0] = t * n.x * n.z + s * n.y;
  r.m[2][1] = t * n.y * n.z - s * n.x;
  r.m[2][2] = t * n.z * n.z + c;
  *out = r;
  return out;
}

// A positive angle turns y towards z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  D3DXVECTOR3 axis(1.0f, 0.0f, 0.0f);
  return D3DXMatrixRotationAxis(out, &axis, angle);
}

// A positive angle turns z towards x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
  return D3DXMatrixRotationAxis(out, &axis, angle);
}

// A positive angle turns x towards y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
  return D3DXMatrixRotationAxis(out, &axis, angle);
}

// Expects a unit quaternion and does not normalise it; another length would distort the result.
// With z and w both 0.7071, m[0][0] is 0 and m[0][1] is 1, the quarter turn about z. Negating all
// four components gives the same matrix, as each term is a product of two of them.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMATRIX r;
  r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  r.m[0][1] = 2.0f * (x * y + z * w);
  r.m[0][2] = 2.0f * (x * z - y * w);
  r.m[1][0] = 2.0f * (x * y - z * w);
  r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  r.m[1][2] = 2.0f * (y * z + x * w);
  r.m[2][0] = 2.0f * (x * z + y * w);
  r.m[2][1] = 2.0f * (y * z - x * w);
  r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  *out = r;
  return out;
}

// A factor of zero flattens that axis and makes a matrix that D3DXMatrixInverse refuses.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX();
  out->m[0][0] = x;
  out->m[1][1] = y;
  out->m[2][2] = z;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX();
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

// Scales about one centre, rotates about another, then moves. A null scaling, rotation or
// translation leaves its matrix at identity, so that step has no effect. A quarter turn about z
// with rotation centre (1, 0, 0) takes (2, 0, 0) to (1, 0, 0), then (0, 1, 0), and back out to (1,
// 1, 0).
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation,
                                     const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter,
                                     const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
  D3DXVECTOR3 sc = scalingCenter ? *scalingCenter : D3DXVECTOR3();
  D3DXVECTOR3 rc = rotationCenter ? *rotationCenter : D3DXVECTOR3();
  D3DXMATRIX toCenter, orient, orientBack, scale, fromCenter, rotate, toRotation, fromRotation,
      move;
  D3DXMatrixTranslation(&toCenter, -sc.x, -sc.y, -sc.z);
  D3DXMatrixTranslation(&fromCenter, sc.x, sc.y, sc.z);
  // Scaling along tilted axes: orientBack turns those axes onto x, y and z, the scale applies
  // there, and orient turns them back. The transpose serves as the inverse of the rotation.
  if (scalingRotation) {
    D3DXMatrixRotationQuaternion(&orient, scalingRotation);
    D3DXMatrixTranspose(&orientBack, &orient);
  }
  if (scaling) D3DXMatrixScaling(&scale, scaling->x, scaling->y, scaling->z);
  D3DXMatrixTranslation(&toRotation, -rc.x, -rc.y, -rc.z);
  D3DXMatrixTranslation(&fromRotation, rc.x, rc.y, rc.z);
  if (rotation) D3DXMatrixRotationQuaternion(&rotate, rotation);
  if (translation) D3DXMatrixTranslation(&move, translation->x, translation->y, translation->z);
  *out = toCenter * orientBack * scale * orient * fromCenter * toRotation * rotate * fromRotation *
         move;
  return out;
}

// Treats the vector as a point with w = 1, so translation counts, and divides by the resulting w
// to undo a projection. A w of zero gives the zero vector instead of a division by zero.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + m->m[3][0];
  float y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + m->m[3][1];
  float z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + m->m[3][2];
  float w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + m->m[3][3];
  float inverse = w != 0.0f ? 1.0f / w : 0.0f;
  *out = D3DXVECTOR3(x * inverse, y * inverse, z * inverse);
  return out;
}

// Treats the vector as a direction, so the bottom row is left out. The result is not normalised
// and takes on any scaling in the matrix.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                     const D3DXMATRIX* m) {
  float x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0];
  float y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1];
  float z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2];
  *out = D3DXVECTOR3(x, y, z);
  return out;
}

// Uses the vector's own w and does not divide by the result's, which is left to the caller. The
// local lets out be v.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  r.x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + v->w * m->m[3][0];
  r.y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + v->w * m->m[3][1];
  r.z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + v->w * m->m[3][2];
  r.w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + v->w * m->m[3][3];
  *out = r;
  return out;
}

// A zero vector stays zero instead of becoming NaN, which the tangent and camera code can meet.
// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The new vector is complete before it is
// stored, so out may be v.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float length = D3DXVec3Length(v);
  *out = length > 0.0f ? D3DXVECTOR3(v->x / length, v->y / length, v->z / length)
                       : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return out;
}

// Swapping a and b flips the sign: x cross y is z, y cross x is -z.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                     a->x * b->y - a->y * b->x);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

}  // namespace d3dx9
