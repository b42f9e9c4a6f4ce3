#pragma once
// 4 x 4 matrices in the OpenGL conventions shared by the whole program:
// column-major (row r, column c at index 4c + r, translation at 12-14),
// column vectors (M x v), camera down -z, depth mapped to [-1, 1], angles in
// degrees.

namespace xt
{

struct Matrix4
{
    float m[16] = {};

    static Matrix4 identity()
    {
        Matrix4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    float* data() { return m; }
    const float* data() const { return m; }
};

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;
};

// Inverts in place by 2 x 2 sub-determinants; false (m unchanged) when
// |det| <= 1e-6 or det is not a number.
bool invertMatrix(Matrix4& m);
// The point taken with z = 0, w = 1; no perspective division.
Vector2 transformPoint2D(const Matrix4& m, Vector2 p);
Matrix4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);
// No validity test: the caller passes a sensible field of view.
Matrix4 perspectiveMatrix(float fovy, float aspect, float nearZ, float farZ, float scaleX, float scaleY);
// The axis is used as given (expected to be of unit length).
Matrix4 rotationMatrix(const float axis[3], float angle);

} // namespace xt
