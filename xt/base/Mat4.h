#pragma once
// Matrix routines on plain 16-float arrays, in the same conventions as
// xt::Matrix4 (column-major, column vectors, degrees), so the results of both
// families mix freely. The frame driver builds its camera and light matrices
// with them and the screen geometry maps touches into the world.

#include <cstdint>

#include "xt/base/Matrix.h"

// Does nothing: the 16 floats keep their contents.
void mat4Init(float* m);
void mat4Copy(float* dst, const float* src);
float* mat4Data(float* m);
// a <- a x b.
void mat4Multiply(float* a, const float* b);
// Affine inverse in place (bottom row taken as 0 0 0 1); false when singular, m unchanged.
bool mat4Invert(float* m);
// v <- m x v.
void mat4TransformVec4(const float* m, float* v);
xt::Matrix4 mat4LookAt(const float eye[3], const float center[3], const float up[3]);
xt::Matrix4 mat4Frustum(float left, float right, float bottom, float top, float nearZ, float farZ);
// The identity when fovy is not in (0, 180), aspect <= 0 or far <= near.
xt::Matrix4 mat4Perspective(float fovy, float aspect, float nearZ, float farZ, float scaleX, float scaleY);
xt::Matrix4 mat4Rotation(const float axis[3], float angle);
xt::Matrix4 mat4Scale(float s);
xt::Matrix4 mat4Translation(const float v[3]);

void vec3Zero(float* v);
// a px + b py + c pz + d.
float planeDistance(const float plane[4], const float p[3]);
// Even-odd crossing tests; a point on a horizontal edge does not count it.
bool pointInTriangle2D(const float p[2], const float a[2], const float b[2], const float c[2]);
bool pointInPolygon(const float p[2], const float* vertices, int32_t count);
// Ray parameter of the hit (may be negative); a ray in the plane hits at 0;
// false (outT untouched) for a parallel ray off the plane.
bool rayPlaneIntersect(const float origin[3], const float direction[3], const float plane[4], float* outT);
// Object point to window coordinates; false (outputs untouched) when w is 0.
bool projectPoint(const float* modelView, const float* projection, const int32_t viewport[4], float* outX,
                  float* outY, float* outZ, float x, float y, float z);
// Window coordinates to object point, given the inverse of projection x model-view.
bool unprojectPoint(const float* inverse, const int32_t viewport[4], float* outX, float* outY, float* outZ,
                    float winX, float winY, float winZ);
