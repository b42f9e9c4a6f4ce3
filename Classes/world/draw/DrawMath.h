#pragma once
// The few matrix products the world drawing builds per part: 4 x 4 floats,
// column-major, column vectors, angles in degrees, as xt::Matrix4.

#include <cmath>
#include <cstring>

#include "xt/base/Matrix.h"

namespace draw
{

using Mat4 = xt::Matrix4;

inline Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] +
                               a.m[8 + row] * b.m[4 * c + 2] + a.m[12 + row] * b.m[4 * c + 3];
    return r;
}

inline Mat4 fromFloats(const float* m)
{
    Mat4 r;
    std::memcpy(r.m, m, sizeof r.m);
    return r;
}

inline Mat4 translation(float x, float y, float z)
{
    Mat4 r = Mat4::identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// A turn of degrees about one of the three axes (0 x, 1 y, 2 z).
inline Mat4 rotation(int axis, float degrees)
{
    const float a[3] = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
    return xt::rotationMatrix(a, degrees);
}

inline double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// translate(x, y, z) x rotate(degrees about z).
inline Mat4 placed(float x, float y, float z, float degreesZ)
{
    Mat4 r = rotation(2, degreesZ);
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

} // namespace draw
