// The game's look held against committed frames: the first level under way,
// its pause and level-complete screens, a race of each other theme and the
// editor, at 1280 x 720 and 1024 x 768, each drawn after a fixed number of
// frames from a fresh data folder. Drawing may change for speed only where a
// player cannot see it: each frame stays at 40 dB PSNR or more against its
// reference, and no 16 x 16 block differs by more than 8 levels on average in
// any channel. The frames drawn are written to build/art/reference-frames/
// with a picture of their differences.
//
// ZANDREL_REFERENCE_FRAMES_WRITE=1 writes the frames as the new references
// into tests/app/reference/; a reference changes only with a commit that
// says why.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FrameDifference.h"
#include "app/ScreenTour.h"
#include "game/FreshGameData.h"
#include "platform/GamepadState.h"
#include "support/BuiltBundle.h"
#include "support/TempDataRoots.h"

namespace
{

namespace fs = std::filesystem;
using tour::Tour;

struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

Image readPng(const fs::path& path)
{
    Image image;
    int w = 0, h = 0, n = 0;
    if (uint8_t* pixels = stbi_load(path.c_str(), &w, &h, &n, 3))
    {
        image.width = w;
        image.height = h;
        image.rgb.assign(pixels, pixels + size_t(w) * size_t(h) * 3);
        stbi_image_free(pixels);
    }
    return image;
}

void throttle(Tour& t, int32_t frames)
{
    t.input().buttons[kPadA] = true;
    t.run(frames);
    t.input().buttons[kPadA] = false;
}

class Frames
{
  public:
    Frames(Tour& t, fs::path out, fs::path reference, bool write)
        : m_tour(t), m_out(std::move(out)), m_reference(std::move(reference)), m_write(write)
    {
    }

    void check(const std::string& name)
    {
        SCOPED_TRACE(name);
        m_tour.picture(name);
        const Image drawn = readPng(m_out / (name + ".png"));
        ASSERT_FALSE(drawn.rgb.empty());
        const fs::path reference = m_reference / (name + ".png");
        if (m_write)
        {
            fs::create_directories(m_reference);
            fs::copy_file(m_out / (name + ".png"), reference, fs::copy_options::overwrite_existing);
            return;
        }
        const Image expected = readPng(reference);
        ASSERT_EQ(expected.width, drawn.width) << reference;
        ASSERT_EQ(expected.height, drawn.height) << reference;
        const frames::Difference d =
            frames::compare(drawn.width, drawn.height, 3, drawn.rgb.data(), expected.rgb.data(), true);
        stbi_write_png((m_out / (name + "-difference.png")).c_str(), drawn.width, drawn.height, 3,
                       d.map.data(), drawn.width * 3);
        std::printf("%s %dx%d: PSNR %.1f dB, worst 16x16 block %.2f levels at (%d, %d)\n", name.c_str(),
                    drawn.width, drawn.height, d.psnr, d.worstBlock, d.worstX, d.worstY);
        EXPECT_GE(d.psnr, frames::kMinPsnr);
        EXPECT_LE(d.worstBlock, frames::kMaxBlockMean)
            << "at (" << d.worstX << ", " << d.worstY << ") from the top left";
    }

  private:
    Tour& m_tour;
    fs::path m_out;
    fs::path m_reference;
    bool m_write;
};

void framesAt(int32_t width, int32_t height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path out = fs::path(ZANDREL_REFERENCE_OUT) / size;
    fs::create_directories(out);
    const char* write = std::getenv("ZANDREL_REFERENCE_FRAMES_WRITE");
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    {
        Tour t(width, height, out);
        Frames frames(t, out, fs::path(ZANDREL_REFERENCE_DIR) / size, write && *write == '1');
        GameData& g = t.g();
        ASSERT_TRUE(t.start()) << "game state " << g.game_state;

        // The first level under way, paused, and finished.
        throttle(t, 40);
        frames.check("race-greenhills");
        t.togglePause();
        ASSERT_EQ(g.game_state, GameState::Paused);
        frames.check("pause");
        t.togglePause();
        t.input().buttons[kPadA] = true;
        ASSERT_TRUE(t.runUntil([&] { return g.isFinished; }, 900));
        t.input().buttons[kPadA] = false;
        t.run(60);
        frames.check("level-complete");

        // The first Easy level of each other theme, away from its start.
        struct ThemeLevel
        {
            const char* name;
            int32_t number;
        };
        const ThemeLevel themes[] = {
            {"coldmountains", 7}, {"desert", 5}, {"bluenight", 14}, {"hardrocks", 6}, {"moon", 9}};
        for (const ThemeLevel& level : themes)
        {
            g.fadeIn(tour::kFadeLeaveRace);
            ASSERT_TRUE(t.reachState(GameState::LevelSelect)) << level.name;
            t.startEasyLevel(level.number);
            ASSERT_TRUE(t.reachState(GameState::Race)) << level.name;
            throttle(t, 25);
            frames.check(std::string("race-") + level.name);
        }

        // The editor on its first save slot.
        g.fadeIn(tour::kFadeLeaveRace);
        ASSERT_TRUE(t.reachState(GameState::LevelSelect));
        g.le_can_edit = true;
        g.editlevel_slot_id = 0;
        g.fadeIn(tour::kFadeEditSlot);
        ASSERT_TRUE(t.reachState(GameState::LevelEditor));
        t.run(10);
        frames.check("editor");
    }
    gametest::freshGameData();
}

TEST(ReferenceFrames, SixteenByNineMatchesItsReferences)
{
    framesAt(1280, 720);
}

TEST(ReferenceFrames, FourByThreeMatchesItsReferences)
{
    framesAt(1024, 768);
}

} // namespace
