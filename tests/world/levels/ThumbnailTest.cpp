// Thumbnails of frames drawn on Mesa: upright, scaled to the width, anchored
// at the top left, black where the frame does not reach.

#include "world/Thumbnail.h"

#include "LevelFixture.h"
#include "sys/Settings.h"
#include "world/LevelPackage.h"

#include "support/GlContext.h"
#include "support/TempDataRoots.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace
{

struct Rgb
{
    int r, g, b;
};

// Red above, green below, blue in the top-right quarter, drawn with scissored clears.
void drawFrame(int w, int h)
{
    glEnable(GL_SCISSOR_TEST);
    const struct
    {
        int x, y, w, h;
        float r, g, b;
    } parts[] = {{0, 0, w, h / 2, 0, 1, 0},
                 {0, h / 2, w, h - h / 2, 1, 0, 0},
                 {w / 2, h * 3 / 4, w - w / 2, h - h * 3 / 4, 0, 0, 1}};
    for (const auto& p : parts)
    {
        glScissor(p.x, p.y, p.w, p.h);
        glClearColor(p.r, p.g, p.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

void expectColour(const uint8_t* img, int x, int y, Rgb want)
{
    const uint8_t* p = img + (size_t(y) * kThumbnailWidth + size_t(x)) * 3;
    EXPECT_NEAR(p[0], want.r, 24) << "at " << x << ", " << y;
    EXPECT_NEAR(p[1], want.g, 24) << "at " << x << ", " << y;
    EXPECT_NEAR(p[2], want.b, 24) << "at " << x << ", " << y;
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

TEST(Thumbnail, FramesOfEverySizeFitTheCanvasFromTheTopLeft)
{
    const struct
    {
        int w, h;
        int pictureW, pictureH; // the scaled frame on the canvas
    } cases[] = {
        {1136, 640, 360, 203},  // 202.8 rows; the rest stays black
        {2048, 1536, 360, 270}, // its last 30 rows are cut off
        {300, 200, 300, 200},   // unscaled in the corner
    };
    support::TempDataRoots roots;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        support::GlContext gl(c.w, c.h);
        drawFrame(c.w, c.h);
        const std::string path = roots.documents() + "level_save_1.jpg";
        ASSERT_TRUE(writeThumbnail(c.w, c.h, path));
        const std::string jpeg = support::TempDataRoots::readFile(path);
        ASSERT_GE(jpeg.size(), 4u);
        EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
        EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
        int w = 0, h = 0, n = 0;
        uint8_t* img = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()), int(jpeg.size()),
                                             &w, &h, &n, 3);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(w, kThumbnailWidth);
        EXPECT_EQ(h, kThumbnailHeight);
        const int half = c.pictureH / 2;
        expectColour(img, 10, 8, kRed);               // the frame's top is the top
        expectColour(img, c.pictureW - 10, 8, kBlue); // and its right stays right
        expectColour(img, 10, std::min(half + 12, 235), kGreen);
        if (c.pictureH < kThumbnailHeight - 8)
            expectColour(img, 10, kThumbnailHeight - 4, kBlack); // below the picture
        if (c.pictureW < kThumbnailWidth - 8)
            expectColour(img, kThumbnailWidth - 4, 10, kBlack); // right of the picture
        stbi_image_free(img);
    }
}

TEST(Thumbnail, ATallPictureIsScaledToItsShareOfTheWidth)
{
    // 300 x 400: r = 0.75, so it is drawn 270 wide (and 360 tall, cut at 240).
    std::vector<uint8_t> frame(300 * 400 * 4, 255);
    const ThumbnailImage t = scaleImageToThumbnail(frame.data(), 300, 400);
    ASSERT_EQ(t.rgb.size(), size_t(360 * 240 * 3));
    EXPECT_EQ(t.rgb[(100 * 360 + 265) * 3], 255);
    EXPECT_EQ(t.rgb[(100 * 360 + 275) * 3], 0);
    EXPECT_EQ(t.rgb[(239 * 360 + 10) * 3], 255);
}

TEST(Thumbnail, NoFrameNoFile)
{
    support::GlContext gl(64, 64);
    support::TempDataRoots roots;
    EXPECT_FALSE(writeThumbnail(0, 640, roots.documents() + "t.jpg"));
    EXPECT_FALSE(writeThumbnail(1136, 0, roots.documents() + "t.jpg"));
}

using UploadSave = levels::LevelTest;

TEST_F(UploadSave, AnUploadSaveWritesTheLevelItsPictureAndItsPackage)
{
    support::GlContext gl(1136, 640);
    drawFrame(1136, 640);
    g->screen_max_x = 1136;
    g->screen_max_y = 640;
    place(7, 0, 0);
    ASSERT_TRUE(saveLevel(*g, *engine, true, true));
    const std::string jpeg = support::TempDataRoots::readFile(roots.documents() + "level_save_3.jpg");
    int w = 0, h = 0, n = 0;
    EXPECT_TRUE(
        stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()), int(jpeg.size()), &w, &h, &n));
    EXPECT_EQ(w, kThumbnailWidth);
    EXPECT_EQ(h, kThumbnailHeight);
    std::string level;
    EXPECT_EQ(readLevelPackage(support::TempDataRoots::readFile(roots.documents() + "level_save_3.zip"),
                               sys::levelPackagePassword(), level),
              PackageResult::Ok);
    EXPECT_EQ(level, support::TempDataRoots::readFile(roots.documents() + "level_save_3.dat"));

    // A frame size GL cannot read back: reported, and no old picture is left.
    g->screen_max_x = 0;
    EXPECT_FALSE(saveLevel(*g, *engine, true, false));
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + "level_save_3.jpg"));
}

} // namespace
