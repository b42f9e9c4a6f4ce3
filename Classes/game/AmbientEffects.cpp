/*
 * Emits particles for fused props and the bike, varies the music volume and runs down two short
 * display timers, all on the state in GameData. The functions don't call one another and keep no
 * state of their own. Timing comes from the animation frame number or from counters that move one
 * step per call, so an extra call in a frame would shorten the countdown and the unlock animation.
 * Only the music level reaches past GameData, to the sound system.
 */
#include "game/AmbientEffects.h"

#include "physics/Box2dAdapter.h"

#include <cmath>

#include "audio/SoundSystem.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"

namespace
{

constexpr int32_t kTagBarrel = 3;
constexpr int32_t kTagBomb = 12;
constexpr int32_t kTextureSpark = 92;
constexpr int32_t kTextureSmoke = 93;

float r(float low, float high)
{
    return rand_FloatRange(low, high);
}

// Where a barrel or bomb stands in the physics frame this frame.
void fusePosition(const GameData& g, const myElement& e, float& bx, float& by)
{
    // Physics axes are a quarter turn from the level's, at 100 level units to one: translation
    // (200, 300) gives bx 3, by -2. This stays the answer for a dynamic prop outside a race or
    // replay, or one without a body in a race.
    bx = e.translation.y / 100.0f;
    by = -e.translation.x / 100.0f;
    if (!e.dynamic)
        return;
    if ((g.game_state == GameState::Race || g.game_state == GameState::Paused) && e.bBody)
    {
        const b2Vec2 p = e.bBody->GetPosition();
        bx = p.x;
        by = p.y;
    }
    else if (g.game_state == GameState::ReplayViewing)
    {
        const replay_dynamic_frame d = g.getDynamicReplayFrame(g.game_frame_count, e.uid);
        bx = d.position.x;
        by = d.position.y;
    }
}

} // namespace

void emitBarrelSmoke(GameData& g)
{
    const int32_t f = g.ianimator->getFrame();
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.getElement(i);
        if (!e || (e->user_data != kTagBarrel && e->user_data != kTagBomb) || e->removed || !e->visible)
            continue;
        // The index staggers the emitters, so not every barrel puffs at once.
        const bool smoke = (f + i) % 10 == 0;
        // A smoke frame is also a spark frame unless the prop has exploded: element 3 smokes at
        // frames 7 and 17 and sparks at 2, 7 and 12.
        const bool spark = !e->exploded && (f + i) % 5 == 0;
        if (!smoke && !spark)
            continue;
        float bx = 0.0f;
        float by = 0.0f;
        fusePosition(g, *e, bx, by);
        const Vec3f c = e->bs_center;
        // Turns the physics position back, with y negated for the particles. Smoke and spark call
        // it separately, so their random offsets differ.
        auto emission = [&]() {
            return Vec3f{c.x / 100.0f - by + r(-0.1f, 0.1f), -bx - c.z / 100.0f - r(-0.1f, 0.1f) - 0.4f,
                         0.0f};
        };
        if (smoke)
        {
            const Vec3f p = emission();
            const Vec3f d{r(-0.25f, 0.25f), r(-1.0f, -0.5f), -0.06997f};
            g.addParticle(p, d, 0.3f, r(0.02f, 0.1f), 0.002f, r(0.04f, 0.075f), kTextureSmoke, 1);
        }
        if (spark)
        {
            const Vec3f p = emission();
            const Vec3f d{r(-0.5f, 0.5f), r(-0.5f, 0.0f), 0.06997f};
            g.addParticle(p, d, 0.3f, r(0.01f, 0.15f), 0.002f, r(0.04f, 0.075f), kTextureSpark, 2);
            g.last_particle_frame3 = g.animator->getFrame();
        }
    }
}

void emitExhaust(GameData& g)
{
    // Zero fuel still emits; only a negative amount stops it.
    if (!g.mainBody || g.nitro_fuel_amount < 0.0f || !g.player)
        return;
    float a = g.player->angle;
    float minusY = -g.player->pos_y; // screen x
    float minusX = -g.player->pos_x; // minus screen y
    if (g.game_state == GameState::ReplayViewing)
    {
        const replay_position_frame rf = g.getReplayFrame(g.game_frame_count);
        // The recording holds degrees of the opposite sign, and a position already in level axes,
        // so x is taken as it is.
        a = -rf.bike_body_angle * float(M_PI) / 180.0f;
        minusY = rf.bike_body_pos.x;
        minusX = -rf.bike_body_pos.y;
    }
    const float s = std::sin(a);
    const float k = std::cos(a);
    const Vec3f p{0.05f * s - 0.65f * k + minusY + r(-0.05f, 0.05f),
                  -0.05f * k - 0.65f * s + minusX + r(-0.05f, 0.05f), 0.0f};
    const Vec3f d{-0.2f * k, -0.2f * s, 0.06997f};
    g.addParticle(p, d, 0.5f, r(0.01f, 0.15f), r(0.001f, 0.004f), r(0.005f, 0.015f), kTextureSmoke, 1);
}

void updateMusicLevel(GameData& g, EngineContext& ctx)
{
    const int32_t f = g.ianimator->getFrame();
    if (f % 10 != 0)
        return;
    // Swells and ebbs about once a minute, never above the player's setting.
    g.musicVolume = float(std::fabs(std::sin(double(f) / 600.0)));
    // At frame 300 the swell is sin(0.5), about 0.48; a setting of 0.3 caps it to 0.3.
    if (g.musicVolume > g.music_volume)
        g.musicVolume = g.music_volume;
    if (ctx.sound)
        ctx.sound->setMusicVolume(g.musicVolume);
}

void updateCountdownDisplay(GameData& g)
{
    if (g.go_countdown_length > 0)
    {
        --g.go_countdown_length;
        // Cleared only on the step from 1 to 0; a length already at zero leaves the flag alone.
        if (g.go_countdown_length == 0)
            g.go_countdown = false;
    }
}

void advanceLevelUnlock(GameData& g)
{
    if (!g.animate_level_unlock)
        return;
    ++g.level_unlock_timer;
    // Starting from 0, the 31st call ends the animation and resets the timer for the next unlock.
    if (g.level_unlock_timer > 30)
    {
        g.level_unlock_timer = 0;
        g.animate_level_unlock = false;
        g.level_unlock_slot_id = -1;
    }
}
