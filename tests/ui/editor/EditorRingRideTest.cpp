// The selected element's turning ring as the world draws it and as the
// mouse finds it, in the real frame loop on 16:9 and 4:3 screens: the ring
// is found in the picture, and a press on it turns the element, a press well
// inside it moves the element and one well outside leaves it alone.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "EditorFrames.h"
#include "state/ScreenServices.h"
#include "ui/editor/EditorLayout.h"

namespace
{

constexpr int32_t kSquareBox = 40;

struct ScreenSize
{
    int32_t width, height;
};

class EditorRing : public editortest::EditorFrames, public ::testing::WithParamInterface<ScreenSize>
{
  protected:
    int32_t width() const override { return GetParam().width; }
    int32_t height() const override { return GetParam().height; }

    // A world point (metres) in pixels from the bottom-left corner.
    point pixelOf(double x, double y) const
    {
        const GameData& g = game();
        const float at[3] = {float(x), float(y), 0.0f};
        const point p = worldToTouch(at);
        return {p.x * g.screen_max_x / g.touch_max_x, p.y * g.screen_max_y / g.touch_max_y};
    }

    // The colours of the pixel row y from x on to the right edge.
    std::vector<int> row(int x, int y) const
    {
        std::vector<int> out;
        for (int i = x; i < width(); ++i)
        {
            const auto c = gl->readPixel(i, y);
            out.push_back(int(c[0]) << 16 | int(c[1]) << 8 | int(c[2]));
        }
        return out;
    }
};

int difference(int a, int b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d += std::abs((a >> shift & 255) - (b >> shift & 255));
    return d;
}

TEST_P(EditorRing, APressOnTheDrawnRingTurnsTheElementAndOffItDoesNot)
{
    GameData& g = game();
    ASSERT_TRUE(openNewLevel());
    ASSERT_TRUE(dragOut(kSquareBox, 0.45 * width(), 0.45 * height()));
    ASSERT_EQ(g.propCount, 3);
    ASSERT_EQ(g.le_selected_element, 2);
    frames(3);
    const myElement& box = *g.getElement(2);
    const double cx = 0.01 * box.translation.x, cy = 0.01 * box.translation.y;
    const point centre = pixelOf(cx, cy);
    const double pixelsPerMetre = pixelOf(cx + 1.0, cy).x - centre.x;
    ASSERT_GT(pixelsPerMetre, 10.0);

    // The ring: the farthest pixels along the row through the element's
    // centre that the selection changes (the element itself is tinted too,
    // the ring lies beyond it).
    const int y = int(std::lround(centre.y)), x = int(std::lround(centre.x));
    renderer->render();
    const std::vector<int> selected = row(x, y);
    g.le_selected_element = -1;
    renderer->render();
    const std::vector<int> plain = row(x, y);
    g.le_selected_element = 2;
    int outer = -1;
    for (int i = int(selected.size()) - 1; i >= 0 && outer < 0; --i)
        if (difference(selected[size_t(i)], plain[size_t(i)]) > 24)
            outer = i;
    ASSERT_GT(outer, 0) << "no ring drawn";
    int inner = outer;
    while (inner > 0 && difference(selected[size_t(inner - 1)], plain[size_t(inner - 1)]) > 24)
        --inner;
    const double ringPixels = 0.5 * (inner + outer);
    const double ring = ringPixels / pixelsPerMetre;
    const float R = editor::handleRingRadius(box.bs_radius, g.le_cam_type);
    EXPECT_NEAR(ring, R, 0.15) << "drawn at " << ringPixels << " px";

    // Presses along the same row, in pixels from the top-left corner: on the
    // drawn ring, well inside it and well outside the turning band.
    const double band = 0.7 * editor::cameraFactor(g.le_cam_type) + 0.15;
    struct Press
    {
        double metres; // from the element's centre
        bool turns, moves;
    };
    for (const Press p :
         {Press{ring, true, false}, Press{ring - band, false, true}, Press{ring + band, false, false}})
    {
        SCOPED_TRACE(p.metres);
        const double px = centre.x + p.metres * pixelsPerMetre, py = height() - centre.y;
        ASSERT_LT(px, width());
        g.le_selected_element = 2;
        frames(20); // far apart, no double click
        mouse(px, py, true);
        EXPECT_EQ(g.le_rotate_down, p.turns);
        EXPECT_EQ(g.le_move_down, p.moves);
        mouse(px, py, false);
    }
}

INSTANTIATE_TEST_SUITE_P(SixteenByNineAndFourByThree, EditorRing,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
