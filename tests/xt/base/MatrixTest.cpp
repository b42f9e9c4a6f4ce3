/*
 * Checks the matrix builders, products, inverses, plane and polygon tests and point projection
 * against values worked out by hand. Matrices are 16 floats, column-major, so the translation sits
 * at indices 12 to 14 and the bottom row at 3, 7, 11 and 15. Multiplication and inversion
 * overwrite their first argument, which is why the tests copy a matrix they still need. Several
 * tests also preload an output or keep a copy, to show that a refused call leaves its results
 * untouched.
 */
#include "xt/base/Matrix.h"
#include "xt/base/Mat4.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using M = std::vector<float>;

M of(const xt::Matrix4& m)
{
    return M(m.m, m.m + 16);
}

M identity()
{
    return of(xt::Matrix4::identity());
}

void expectNear(const M& got, const M& want, const char* what, float tolerance = 1e-6f)
{
    ASSERT_EQ(got.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[size_t(i)], want[size_t(i)], tolerance) << what << " index " << i;
}

const float kX[3] = {1, 0, 0};
const float kY[3] = {0, 1, 0};
const float kZ[3] = {0, 0, 1};

// Every entry worked out by hand from the formulas, column-major.
TEST(MatrixTest, BuildersMatchHandComputedMatrices)
{
    const float eye[3] = {0, 0, 5}, origin[3] = {0, 0, 0}, up2[3] = {0, 2, 0};
    const float shift[3] = {1, 2, 3};
    struct Case
    {
        const char* what;
        xt::Matrix4 got;
        M want;
    };
    // Ortho box by hand: the x and y spans are both 4, giving 2 / 4 = 0.5, and y from -1 to 3 is
    // centred on 1, giving -(3 - 1) / 4 = -0.5. Depth 1 to 5 gives -2 / 4 = -0.5 and -(5 + 1) / 4
    // = -1.5. The mat4Perspective rows with an angle of 0 or 180 degrees, zero aspect or equal
    // planes expect the identity, not a division by zero.
    const Case cases[] = {
        {"ortho screen",
         xt::orthoMatrix(0, 1024, 0, 768, -1, 1),
         {2.0f / 1024, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}},
        {"ortho box",
         xt::orthoMatrix(-2, 2, -1, 3, 1, 5),
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, 0, -0.5f, -1.5f, 1}},
        {"frustum off-centre",
         mat4Frustum(-1, 3, -2, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0, -2, -1, 0, 0, -3, 0}},
        {"perspective 90 degrees",
         xt::perspectiveMatrix(90, 1, 1, 550, 1, 1),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -551.0f / 549, -1, 0, 0, -1100.0f / 549, 0}},
        // h = tan 45 x 2 = 2, right = 2 x 2 x 1 = 4, top = 2 x 2 = 4.
        {"perspective scaled",
         xt::perspectiveMatrix(90, 2, 2, 4, 1, 2),
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -3, -1, 0, 0, -8, 0}},
        {"checked perspective agrees", mat4Perspective(90, 1, 1, 550, 1, 1),
         of(xt::perspectiveMatrix(90, 1, 1, 550, 1, 1))},
        {"perspective fovy 180", mat4Perspective(180, 1, 1, 10, 1, 1), identity()},
        {"perspective fovy 0", mat4Perspective(0, 1, 1, 10, 1, 1), identity()},
        {"perspective aspect 0", mat4Perspective(60, 0, 1, 10, 1, 1), identity()},
        {"perspective far = near", mat4Perspective(60, 1, 5, 5, 1, 1), identity()},
        {"rotation z 90", xt::rotationMatrix(kZ, 90), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotation x 90", xt::rotationMatrix(kX, 90), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"rotation y 90", mat4Rotation(kY, 90), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"rotation z -180", mat4Rotation(kZ, -180), {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"look down -z from z 5",
         mat4LookAt(eye, origin, kY),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        // Side vectors keep the up vector's length.
        {"look-at long up", mat4LookAt(eye, origin, up2), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        {"scale", mat4Scale(3), {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}},
        {"translation", mat4Translation(shift), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
    };
    for (const Case& c : cases)
        expectNear(of(c.got), c.want, c.what, 2e-6f);
}

TEST(MatrixTest, MultiplyAppliesTheRightHandMatrixFirst)
{
    const float shift[3] = {1, 2, 3};
    xt::Matrix4 a = mat4Translation(shift);
    const xt::Matrix4 s = mat4Scale(2);
    // The product goes back into a. Scaling first leaves the shift at (1, 2, 3); in the other
    // order below it is doubled to (2, 4, 6).
    mat4Multiply(a.m, s.m); // translate after scaling
    expectNear(of(a), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, "T x S");
    xt::Matrix4 b = s;
    const xt::Matrix4 t = mat4Translation(shift);
    mat4Multiply(b.m, t.m);
    expectNear(of(b), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}, "S x T");

    float v[4] = {1, 1, 1, 1};
    mat4TransformVec4(a.m, v);
    EXPECT_FLOAT_EQ(v[0], 3);
    EXPECT_FLOAT_EQ(v[1], 4);
    EXPECT_FLOAT_EQ(v[2], 5);
    EXPECT_FLOAT_EQ(v[3], 1);

    xt::Matrix4 m = xt::Matrix4::identity();
    m.m[0] = 2, m.m[4] = 3, m.m[1] = 4, m.m[5] = 5, m.m[12] = 10, m.m[13] = 20;
    // x = 2 + 3 + 10 and y = 4 + 5 + 20: index 4 carries y into x, and index 1 carries x into y.
    const xt::Vector2 p = xt::transformPoint2D(m, {1, 1});
    EXPECT_FLOAT_EQ(p.x, 15);
    EXPECT_FLOAT_EQ(p.y, 29);
}

TEST(MatrixTest, GeneralInverse)
{
    xt::Matrix4 id = xt::Matrix4::identity();
    EXPECT_TRUE(xt::invertMatrix(id));
    expectNear(of(id), identity(), "identity");

    xt::Matrix4 tiny = xt::Matrix4::identity();
    tiny.m[0] = 1e-7f; // determinant 1e-7
    const M before = of(tiny);
    EXPECT_FALSE(xt::invertMatrix(tiny));
    // Compared without a tolerance: a matrix refused for its small determinant must come back
    // unchanged.
    EXPECT_EQ(of(tiny), before);

    // Scale (2, 4, 5) then move by (2, 4, 5): the inverse scales by the
    // reciprocals and moves by (-1, -1, -1).
    xt::Matrix4 m = xt::Matrix4::identity();
    m.m[0] = 2, m.m[5] = 4, m.m[10] = 5, m.m[12] = 2, m.m[13] = 4, m.m[14] = 5;
    ASSERT_TRUE(xt::invertMatrix(m));
    expectNear(of(m), {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.2f, 0, -1, -1, -1, 1}, "scale and move");

    // A full projective matrix times its inverse is the identity.
    xt::Matrix4 p = xt::perspectiveMatrix(60, 1.5f, 1, 100, 1, 1);
    mat4Multiply(p.m, xt::rotationMatrix(kX, 30).m);
    xt::Matrix4 inverse = p;
    ASSERT_TRUE(xt::invertMatrix(inverse));
    mat4Multiply(p.m, inverse.m);
    // The product mixes rounding from the inverse and two multiplications, so the tolerance is
    // wider here.
    expectNear(of(p), identity(), "P x P^-1", 1e-5f);
}

TEST(MatrixTest, AffineInverse)
{
    const float shift[3] = {1, 2, 3};
    xt::Matrix4 t = mat4Translation(shift);
    ASSERT_TRUE(mat4Invert(t.m));
    expectNear(of(t), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}, "translation");

    // Turn a quarter about z, then move by (1, 2, 3); the bottom row holds junk.
    xt::Matrix4 m = xt::rotationMatrix(kZ, 90);
    m.m[12] = 1, m.m[13] = 2, m.m[14] = 3;
    m.m[3] = 7, m.m[7] = 8, m.m[11] = 9, m.m[15] = 4;
    ASSERT_TRUE(mat4Invert(m.m));
    // The turn and move give x' = 1 - y and y' = x + 2, so back again x = y' - 2 and y = 1 - x',
    // which is where -2 and 1 come from. The junk must not reach the result: the bottom row
    // returns as 0, 0, 0, 1.
    expectNear(of(m), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1}, "rotation and move");

    xt::Matrix4 flat = mat4Scale(1);
    flat.m[10] = 0;
    const M before = of(flat);
    EXPECT_FALSE(mat4Invert(flat.m));
    EXPECT_EQ(of(flat), before);
}

TEST(MatrixTest, RayPlaneIntersection)
{
    const float ground[4] = {0, 0, 1, 0};
    struct Case
    {
        float origin[3];
        float direction[3];
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, -1}, true, 5},
        {{0, 0, 5}, {0, 0, 1}, true, -5}, // behind the origin: the caller decides
        {{0, 0, 0}, {1, 0, 0}, true, 0},  // in the plane
        {{0, 0, 1}, {1, 0, 0}, false, 42},
    };
    for (const Case& c : cases)
    {
        // 42 marks an output not written: a ray parallel to the plane and off it must leave t
        // alone. The first row gives t = 5 / 1, the height over the speed of approach.
        float t = 42;
        EXPECT_EQ(rayPlaneIntersect(c.origin, c.direction, ground, &t), c.hit) << c.origin[2];
        EXPECT_FLOAT_EQ(t, c.t) << c.origin[2];
    }
    const float p[3] = {1, 2, 3};
    const float plane[4] = {1, 1, 1, -1};
    EXPECT_FLOAT_EQ(planeDistance(plane, p), 5);
    float v[3] = {1, 2, 3};
    vec3Zero(v);
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0f);
}

TEST(MatrixTest, CrossingTestsFollowTheStrictAboveRule)
{
    const float square[8] = {0, 0, 2, 0, 2, 2, 0, 2};
    struct Case
    {
        float p[2];
        bool inside;
    };
    // At (1, 0) the left and right sides each join a corner at 0, not above the point, to one at
    // 2, above it, so each crosses; one lies on either side of the point, which makes the count
    // odd. At (1, 2) no corner is above and nothing crosses.
    const Case cases[] = {
        {{1, 1}, true},   {{3, 1}, false},
        {{-1, 1}, false}, {{1, 0}, true}, // on the bottom edge: the sides below count it in
        {{1, 2}, false},                  // on the top edge: no side lies strictly above
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon(c.p, square, 4), c.inside) << c.p[0] << "," << c.p[1];
    const float p[2] = {1, 1};
    EXPECT_FALSE(pointInPolygon(p, square, 0));

    // The long side is x + y = 4: (1, 1) sums to 2 and lies inside, (3, 3) sums to 6 and lies
    // outside.
    const float a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4};
    const float in[2] = {1, 1}, out[2] = {3, 3};
    EXPECT_TRUE(pointInTriangle2D(in, a, b, c));
    EXPECT_FALSE(pointInTriangle2D(out, a, b, c));
}

TEST(MatrixTest, ProjectThenUnprojectReturnsThePoint)
{
    const float eye[3] = {3, 4, 20}, center[3] = {0, 0, 0};
    const xt::Matrix4 view = mat4LookAt(eye, center, kY);
    const xt::Matrix4 projection = mat4Perspective(60, 1024.0f / 768, 1, 550, 1, 1);
    const int32_t viewport[4] = {0, 0, 1024, 768};

    float wx, wy, wz;
    ASSERT_TRUE(projectPoint(view.m, projection.m, viewport, &wx, &wy, &wz, 1.5f, -2, 0.5f));
    // Projection times view, inverted as one, takes window coordinates straight back to world
    // space; the view must be the right-hand factor because it applies to the point first.
    xt::Matrix4 inverse = projection;
    mat4Multiply(inverse.m, view.m);
    ASSERT_TRUE(xt::invertMatrix(inverse));
    float x, y, z;
    ASSERT_TRUE(unprojectPoint(inverse.m, viewport, &x, &y, &z, wx, wy, wz));
    EXPECT_NEAR(x, 1.5f, 1e-3f);
    EXPECT_NEAR(y, -2, 1e-3f);
    EXPECT_NEAR(z, 0.5f, 1e-3f);

    // The view centre lands in the middle of the viewport.
    ASSERT_TRUE(projectPoint(view.m, projection.m, viewport, &wx, &wy, &wz, 0, 0, 0));
    // The origin is the look-at target, so it falls at 1024 / 2 and 768 / 2.
    EXPECT_NEAR(wx, 512, 1e-3f);
    EXPECT_NEAR(wy, 384, 1e-3f);

    // w = 0 leaves the outputs alone.
    const xt::Matrix4 zero;
    wx = 7;
    EXPECT_FALSE(projectPoint(view.m, zero.m, viewport, &wx, &wy, &wz, 1, 1, 1));
    EXPECT_EQ(wx, 7);
    EXPECT_FALSE(unprojectPoint(zero.m, viewport, &x, &y, &z, 1, 1, 1));
}

} // namespace
