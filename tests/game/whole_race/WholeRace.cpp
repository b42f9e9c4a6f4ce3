/*
 * Builds level files from small track descriptions and drives the game through them tick by tick
 * with scripted buttons. The constructor sets up the GL context, game data, data folders and
 * preferences, then boots the renderer; load() writes a level file and ticks through the fade
 * until the countdown stands. From there update() sets the button mask and advances the game,
 * frame() adds the drawing, and runUntil() repeats frame(). The game state lives in the
 * process-wide GameData instance, so starting, restarting and ending a race each reset it.
 */
#include "WholeRace.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <box2d/box2d.h>

#include "audio/SoundSystem.h"
#include "game/FreshGameData.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/TempDataRoots.h"
#include "sys/PropertyListXml.h"
#include "world/LevelLoading.h"

namespace wholerace
{

namespace
{

using gametest::freshGameData;

constexpr int32_t kStartMarker = 7;
constexpr int32_t kFinishMarker = 8;
// Ticks that load() allows for the whole fade before it gives up.
constexpr int32_t kLoadFrameLimit = 60;

// Keys are the index, an underscore and the field. The short track's first coin comes after the
// two markers, so it is written as 2_type 15, 2_x 500 and 2_y 90: positions go from metres to
// hundredths.
void addElement(sys::PlistValue& d, int32_t index, const Element& e)
{
    using sys::PlistValue;
    const std::string p = std::to_string(index) + "_";
    d.set(p + "type", PlistValue::integer(e.type));
    d.set(p + "x", PlistValue::real(e.x * 100.0));
    d.set(p + "y", PlistValue::real(e.y * 100.0));
    d.set(p + "a", PlistValue::real(e.angle));
    d.set(p + "t", PlistValue::integer(0));
    d.set(p + "m", PlistValue::integer(e.mirrored ? 1 : 0));
}

bool finite(point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

Track shortTrack()
{
    Track t;
    t.elements = {{kCoin, 5.0, 0.9}, {kCheckpoint, 8.0, 0.8}, {kCoin, 10.0, 0.9}, {kRamp, 13.0, 0.0}};
    return t;
}

Track wallTrack()
{
    Track t;
    t.elements = {{kTallBox, 7.0, 2.0}};
    return t;
}

sys::PlistValue levelFile(const Track& track)
{
    using sys::PlistValue;
    PlistValue d = PlistValue::dictionary();
    // Serves as the next index and, at the end, as the count, so elements_count includes both
    // markers: 6 for the short track's four elements.
    int32_t n = 0;
    // The marker is placed 0.65 below the bike's start height, which puts it at 0 for the default
    // startY, while level_start_y keeps the full height.
    addElement(d, n++, {kStartMarker, track.startX, track.startY - 0.65});
    addElement(d, n++, {kFinishMarker, track.finishX, 0.0});
    for (const Element& e : track.elements)
        addElement(d, n++, e);
    d.set("elements_count", PlistValue::integer(n));
    d.set("level_start_x", PlistValue::real(track.startX));
    d.set("level_start_y", PlistValue::real(track.startY));
    d.set("level_start_angle", PlistValue::real(0.0));
    d.set("level_finish_x", PlistValue::real(track.finishX));
    d.set("level_finish_y", PlistValue::real(0.0));
    d.set("level_theme", PlistValue::integer(track.theme));
    d.set("level_editor_version", PlistValue::integer(6));
    return d;
}

WholeRace::WholeRace(uint32_t seed, uint32_t width, uint32_t height, ScreenSteps screens)
    : m_seed(seed), m_width(width), m_height(height), m_screens(std::move(screens))
{
    m_gl = std::make_unique<support::GlContext>(int(width), int(height));
    freshGameData();
    m_roots = std::make_unique<support::TempDataRoots>();
    // Set before boot(), so the variable is in place when the renderer is created; the last
    // argument replaces a value already set.
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::storeReturningPlayerPrefs();
    boot();
}

void WholeRace::boot(int32_t startupTicks)
{
    m_renderer = std::make_unique<OpenGLRenderer>(GameData::instance(), 0);
    m_renderer->setRandomSeed(m_seed);
    // Copied, not moved, because restart() boots again with the same screens.
    m_renderer->screenSteps() = m_screens;
    m_renderer->resizeWithWidth(m_width, m_height, 0, 0);
    // The renderer is given the address of m_pad, so the pad must outlive it.
    m_renderer->setInput(&m_pad);
    for (int32_t i = 0; i < startupTicks; ++i)
        frame(0);
}

// The GL context and the data folders are kept, so the new game finds the files the old one left.
void WholeRace::restart(int32_t startupTicks)
{
    m_renderer.reset();
    if (EngineContext::instance())
        defaultLoaderSteps().destroy();
    freshGameData();
    // Clears held buttons and the pause toggle, so neither carries over into the new game.
    m_pad = support::ButtonMaskInput{};
    boot(startupTicks);
}

WholeRace::~WholeRace()
{
    // m_pad is declared after m_renderer and would be destroyed first if left to the members' own
    // order, so the renderer is released here. The data folders and the GL context go last.
    m_renderer.reset();
    if (EngineContext::instance())
        defaultLoaderSteps().destroy();
    freshGameData();
    m_roots.reset();
    m_gl.reset();
}

bool WholeRace::load(const Track& track, int32_t luid, int32_t checkpointMode)
{
    if (!m_renderer->startupComplete())
        return false;
    GameData& g = GameData::instance();
    const std::string path = m_roots->documents() + std::to_string(luid) + ".dat";
    if (!sys::writePropertyListFile(path, levelFile(track)))
        return false;
    // The id, mode, path and flags are all set before fadeIn(), because the ticks that follow
    // carry out the load.
    g.actual_luid = luid;
    g.player_checkpoints = checkpointMode;
    set_loadlevel_a_file_path(g, path);
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
    for (int32_t i = 0; i < kLoadFrameLimit && (g.fade_in || g.fade_out); ++i)
        frame(0);
    // A finished fade alone is not enough: the game must also be in the race, in its countdown and
    // with a bike body.
    return !g.fade_in && !g.fade_out && g.game_state == GameState::Race && g.race_countdown &&
           g.mainBody != nullptr;
}

void WholeRace::frame(uint16_t buttons)
{
    update(buttons);
    m_renderer->render();
}

void WholeRace::update(uint16_t buttons)
{
    m_pad.buttons = buttons;
    m_renderer->update();
}

// done is asked only after a tick, so at least one tick runs when maxFrames is above zero. A
// return of maxFrames can mean done on the last tick or not at all, so callers that need certainty
// check for less.
int32_t WholeRace::runUntil(uint16_t buttons, int32_t maxFrames,
                            const std::function<bool(const GameData&)>& done,
                            const std::function<void(const GameData&)>& each)
{
    const GameData& g = GameData::instance();
    int32_t n = 0;
    while (n < maxFrames)
    {
        frame(buttons);
        ++n;
        // Runs before done, so the tick that ends the wait is seen too.
        if (each)
            each(g);
        if (done(g))
            break;
    }
    return n;
}

GameData& WholeRace::game()
{
    return GameData::instance();
}

EngineContext& WholeRace::engine()
{
    return *EngineContext::instance();
}

const std::string& WholeRace::documents() const
{
    return m_roots->documents();
}

const std::string& WholeRace::settings() const
{
    return m_roots->config();
}

std::string WholeRace::documentBytes(const std::string& name) const
{
    const std::string path = m_roots->documents() + name;
    // The error_code form reports failure without throwing; a missing file and an empty one both
    // give an empty string.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return std::string();
    return support::TempDataRoots::readFile(path);
}

int32_t WholeRace::channelsWithCue(int32_t sfxId)
{
    EngineContext& ctx = engine();
    // Without a loaded cue the handle is 0, and channels whose handle is also 0 would be counted
    // by mistake. sfxId must be a valid index, as it is not checked.
    if (ctx.sound == nullptr || ctx.sfx[sfxId] == 0)
        return 0;
    int32_t n = 0;
    // Channels are numbered from 1, so the last one is included.
    for (uint32_t c = 1; c <= SoundSystem::kChannelCount; ++c)
    {
        const SoundSystem::ChannelInfo info = ctx.sound->channelInfo(c);
        n += info.handle == ctx.sfx[sfxId] && info.playing;
    }
    return n;
}

bool poseIsFinite(const GameData& g)
{
    const point points[] = {g.driver_offset, g.driver_pos, g.head_pos, g.armb, g.arme,
                            g.armm,          g.legb,       g.lege,     g.legm};
    for (const point& p : points)
        if (!finite(p))
            return false;
    const float angles[] = {g.driver_angle,          g.head_angle,
                            g.driver_angle_arm_r_s1, g.driver_angle_arm_r_s2,
                            g.driver_angle_leg_r_s1, g.driver_angle_leg_r_s2};
    for (float a : angles)
        if (!std::isfinite(a))
            return false;
    return true;
}

} // namespace wholerace
