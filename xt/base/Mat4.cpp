/*
 * Builds, combines, inverts and applies 4 x 4 matrices, and answers the geometry questions around
 * them. Routines that overwrite a matrix or vector they also read gather the result in a local
 * array and copy it at the end. Perspective and rotation are handed to the xt functions, and
 * xt::perspectiveMatrix comes back here for its frustum.
 */
#include "xt/base/Mat4.h"

#include <cmath>
#include <cstring>

void mat4Init(float*) {}

void mat4Copy(float* dst, const float* src)
{
    std::memcpy(dst, src, 16 * sizeof(float));
}

float* mat4Data(float* m)
{
    return m;
}

// Because a stays intact until the final copy, b may be the same array, which squares the matrix.
void mat4Multiply(float* a, const float* b)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2] +
                             a[12 + row] * b[4 * c + 3];
    std::memcpy(a, r, sizeof r);
}

bool mat4Invert(float* m)
{
    // The determinant's positive and negative products are summed apart in
    // double precision, so cancellation can be told from a true zero.
    double positive = 0.0;
    double negative = 0.0;
    const double products[6] = {
        double(m[0]) * m[5] * m[10], double(m[4]) * m[9] * m[2],   double(m[8]) * m[1] * m[6],
        -double(m[8]) * m[5] * m[2], -double(m[4]) * m[1] * m[10], -double(m[0]) * m[9] * m[6],
    };
    for (double p : products)
    {
        if (p >= 0.0)
            positive += p;
        else
            negative += p;
    }
    const double det = positive + negative;
    // The test is relative: det is measured against the summed magnitudes of the products, so
    // small scales still invert. A uniform scale of 0.0001 gives det 1e-12 but a ratio of 1, and
    // passes. An all-zero matrix stops at det == 0.0, before the division would be 0 / 0.
    if (det == 0.0 || std::fabs(det / (positive - negative)) < 1e-15)
        return false;

    const float id = float(1.0 / det);
    float r[16];
    r[0] = (m[5] * m[10] - m[6] * m[9]) * id;
    r[1] = -(m[1] * m[10] - m[2] * m[9]) * id;
    r[2] = (m[1] * m[6] - m[2] * m[5]) * id;
    r[4] = -(m[4] * m[10] - m[6] * m[8]) * id;
    r[5] = (m[0] * m[10] - m[2] * m[8]) * id;
    r[6] = -(m[0] * m[6] - m[2] * m[4]) * id;
    r[8] = (m[4] * m[9] - m[5] * m[8]) * id;
    r[9] = -(m[0] * m[9] - m[1] * m[8]) * id;
    r[10] = (m[0] * m[5] - m[1] * m[4]) * id;
    // New translation: minus the old one carried through the inverse.
    for (int j = 0; j < 3; ++j)
        r[12 + j] = -(m[12] * r[j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(m, r, sizeof r);
    return true;
}

void mat4TransformVec4(const float* m, float* v)
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    std::memcpy(v, r, sizeof r);
}

// Rows of the result are side, up and backward vectors. Eye (0, 0, 5), center at the origin and up
// (0, 1, 0) give f = (0, 0, -1), s = (1, 0, 0), u = (0, 1, 0) and m[14] = -5, so the eye lands on
// the origin and the center at z = -5. An up vector parallel to f makes s and u zero.
xt::Matrix4 mat4LookAt(const float eye[3], const float center[3], const float up[3])
{
    float f[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
    const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (length > 0.0f)
        for (float& x : f)
            x /= length;
    // Neither side vector is normalised: the caller's up vector sets their length.
    const float s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                        f[0] * up[1] - f[1] * up[0]};
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    xt::Matrix4 v;
    for (int i = 0; i < 3; ++i)
    {
        v.m[4 * i] = s[i];
        v.m[4 * i + 1] = u[i];
        v.m[4 * i + 2] = -f[i];
    }
    v.m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    v.m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    v.m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    v.m[15] = 1.0f;
    return v;
}

xt::Matrix4 mat4Frustum(float l, float r, float b, float t, float n, float f)
{
    xt::Matrix4 p;
    p.m[0] = 2.0f * n / (r - l);
    p.m[5] = 2.0f * n / (t - b);
    p.m[8] = (r + l) / (r - l);
    p.m[9] = (t + b) / (t - b);
    p.m[10] = -(f + n) / (f - n);
    // Makes w equal to -z, so the later division shrinks distant points. With n = 1 and f = 3,
    // m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    p.m[11] = -1.0f;
    p.m[14] = -2.0f * f * n / (f - n);
    return p;
}

xt::Matrix4 mat4Perspective(float fovy, float aspect, float n, float f, float scaleX, float scaleY)
{
    // Neither n nor the scales are tested here; a zero in one of them would make the frustum's
    // width or height 0, which mat4Frustum divides by.
    if (fovy >= 180.0f || fovy <= 0.0f || aspect <= 0.0f || f <= n)
        return xt::Matrix4::identity();
    return xt::perspectiveMatrix(fovy, aspect, n, f, scaleX, scaleY);
}

xt::Matrix4 mat4Rotation(const float axis[3], float angle)
{
    return xt::rotationMatrix(axis, angle);
}

xt::Matrix4 mat4Scale(float s)
{
    xt::Matrix4 m = xt::Matrix4::identity();
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

xt::Matrix4 mat4Translation(const float v[3])
{
    xt::Matrix4 m = xt::Matrix4::identity();
    m.m[12] = v[0];
    m.m[13] = v[1];
    m.m[14] = v[2];
    return m;
}

void vec3Zero(float* v)
{
    v[0] = v[1] = v[2] = 0.0f;
}

float planeDistance(const float plane[4], const float p[3])
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

bool pointInPolygon(const float p[2], const float* vertices, int32_t count)
{
    bool inside = false;
    // j trails i by one vertex and starts at the last, which closes the polygon; a count of 0
    // gives false.
    for (int32_t i = 0, j = count - 1; i < count; j = i++)
    {
        const float xi = vertices[2 * i], yi = vertices[2 * i + 1];
        const float xj = vertices[2 * j], yj = vertices[2 * j + 1];
        // Counts edges crossed by a ray going from p towards +x. The first test also rules out yi
        // == yj, so the division is never by zero. In the square (0, 0), (2, 0), (2, 2), (0, 2),
        // point (1, 1) crosses only the edge at x = 2 and is inside.
        if ((yi > p[1]) != (yj > p[1]) && p[0] < xi + (p[1] - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

bool pointInTriangle2D(const float p[2], const float a[2], const float b[2], const float c[2])
{
    const float vertices[6] = {a[0], a[1], b[0], b[1], c[0], c[1]};
    return pointInPolygon(p, vertices, 3);
}

bool rayPlaneIntersect(const float origin[3], const float direction[3], const float plane[4], float* outT)
{
    // The limit on denom is absolute, so the lengths of direction and normal affect what counts as
    // parallel. Plane (0, 0, 1, -2) with origin (0, 0, 5) and direction (0, 0, -1) gives -3 / -1 =
    // 3.
    const float denom = plane[0] * direction[0] + plane[1] * direction[1] + plane[2] * direction[2];
    if (std::fabs(denom) <= 1e-5f)
    {
        if (std::fabs(planeDistance(plane, origin)) <= 1e-5f)
        {
            *outT = 0.0f;
            return true;
        }
        return false;
    }
    *outT = -(plane[0] * origin[0] + plane[1] * origin[1] + plane[2] * origin[2] + plane[3]) / denom;
    return true;
}

bool projectPoint(const float* modelView, const float* projection, const int32_t viewport[4], float* outX,
                  float* outY, float* outZ, float x, float y, float z)
{
    float v[4] = {x, y, z, 1.0f};
    mat4TransformVec4(modelView, v);
    mat4TransformVec4(projection, v);
    if (v[3] == 0.0f)
        return false;
    const float nx = v[0] / v[3], ny = v[1] / v[3], nz = v[2] / v[3];
    *outX = float(viewport[0]) + (nx * 0.5f + 0.5f) * float(viewport[2]);
    *outY = float(viewport[1]) + (ny * 0.5f + 0.5f) * float(viewport[3]);
    *outZ = nz * 0.5f + 0.5f;
    return true;
}

// The reverse of projectPoint, with winZ 0 on the near plane and 1 on the far one. Viewport width
// and height must not be 0. For a perspective projection the inverse has to come from
// xt::invertMatrix, because mat4Invert ignores the bottom row.
bool unprojectPoint(const float* inverse, const int32_t viewport[4], float* outX, float* outY, float* outZ,
                    float winX, float winY, float winZ)
{
    float v[4] = {
        2.0f * (winX - float(viewport[0])) / float(viewport[2]) - 1.0f,
        2.0f * (winY - float(viewport[1])) / float(viewport[3]) - 1.0f,
        2.0f * winZ - 1.0f,
        1.0f,
    };
    mat4TransformVec4(inverse, v);
    if (v[3] == 0.0f)
        return false;
    *outX = v[0] / v[3];
    *outY = v[1] / v[3];
    *outZ = v[2] / v[3];
    return true;
}
