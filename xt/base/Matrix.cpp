/*
 * Inverts general 4 x 4 matrices and builds the projection and rotation matrices the engine uses.
 * Unlike mat4Invert, the inverse here reads all 16 elements, so it also handles projections. The
 * builders start from a zeroed Matrix4 and set only the other elements; perspective is reduced to
 * symmetric bounds and finished by mat4Frustum.
 */
#include "xt/base/Matrix.h"

#include "xt/base/Mat4.h"

#include <cmath>

namespace xt
{

namespace
{
constexpr float kHalfDegreeToRadian = 0.008726646f; // pi / 360
constexpr float kDegreeToRadian = 0.017453292f;     // pi / 180
} // namespace

bool invertMatrix(Matrix4& matrix)
{
    // Laplace expansion by complementary 2 x 2 minors. The inverse of the
    // transpose is the transpose of the inverse, so reading the array either
    // way round gives the inverse in the same layout.
    const float* a = matrix.m;
    // The s minors come from elements 0-7 and the c minors from 8-15; each is shared by the
    // determinant and several elements of the inverse.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Negated so that a NaN determinant fails too. The limit is absolute: a uniform scale of 0.005
    // has det 1.25e-7 and is refused.
    if (!(std::fabs(det) > 1e-6f))
        return false;
    const float inv = 1.0f / det;
    Matrix4 r;
    r.m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    r.m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    r.m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    r.m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
    r.m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    r.m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    r.m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    r.m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
    r.m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    r.m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    r.m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    r.m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
    r.m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    r.m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    r.m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    r.m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
    // Assigned only now, because a points into matrix and every element above reads the old
    // values.
    matrix = r;
    return true;
}

Vector2 transformPoint2D(const Matrix4& m, Vector2 p)
{
    return {m.m[12] + m.m[0] * p.x + m.m[4] * p.y, m.m[13] + m.m[1] * p.x + m.m[5] * p.y};
}

Matrix4 orthoMatrix(float l, float r, float b, float t, float n, float f)
{
    // Maps each range to [-1, 1], so no pair of bounds may be equal. With l = 0 and r = 640, x = 0
    // gives -1 and x = 640 gives 1.
    Matrix4 o;
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[10] = -2.0f / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    o.m[15] = 1.0f;
    return o;
}

Matrix4 perspectiveMatrix(float fovy, float aspect, float n, float f, float scaleX, float scaleY)
{
    // Half the near plane's height, hence the half angle. With fovy 90, n = 1, aspect 1 and scaleX
    // 2, right is 2 and m[0] becomes 0.5: a larger scale widens the view and shrinks the picture.
    const float h = std::tan(fovy * kHalfDegreeToRadian) * n;
    const float right = h * aspect * scaleX;
    const float top = h * scaleY;
    return mat4Frustum(-right, right, -top, top, n, f);
}

Matrix4 rotationMatrix(const float axis[3], float angle)
{
    const float s = std::sin(angle * kDegreeToRadian);
    const float c = std::cos(angle * kDegreeToRadian);
    const float x = axis[0], y = axis[1], z = axis[2];
    const float k = 1.0f - c;
    Matrix4 r;
    // Positive angles turn counterclockwise seen from the axis tip: 90 degrees about (0, 0, 1)
    // gives m[1] = 1 and m[4] = -1, taking +x to +y.
    r.m[0] = c + k * x * x;
    r.m[1] = k * x * y + s * z;
    r.m[2] = k * x * z - s * y;
    r.m[4] = k * x * y - s * z;
    r.m[5] = c + k * y * y;
    r.m[6] = k * y * z + s * x;
    r.m[8] = k * x * z + s * y;
    r.m[9] = k * y * z - s * x;
    r.m[10] = c + k * z * z;
    r.m[15] = 1.0f;
    return r;
}

} // namespace xt
