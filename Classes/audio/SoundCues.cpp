/*
 * Turns numbered game cues into calls on the sound system and keeps the results in EngineContext.
 * loadSfxTable and loadVoiceSet go first: they fill the handle arrays that playSfx and playVoice
 * index, and a handle left at 0 simply gives no sound. The engine, crowd, finish-line and button
 * helpers choose a cue and a volume and go through playSfx. The two engine loops also remember
 * their channels, idleChannel with -1 for stopped and throttleChannel with 0 for none, so that
 * later calls can reach the sounds already playing.
 */
#include "audio/SoundCues.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "audio/SoundSystem.h"
#include "state/EngineContext.h"

// The loaders below run up to these counts while writing into the arrays of EngineContext, so a
// mismatch would write past an array or leave its tail unfilled.
static_assert(kSfxCount == EngineContext::kSfxCount);
static_assert(kRiderVoiceCount == EngineContext::kRiderVoiceCount);
static_assert(kSecondVoiceCount == EngineContext::kSecondVoiceCount);

// The position is the cue's id, so an entry put in the middle shifts the later ones away from the
// sfx constants. Go by position and not by the number in a file name: id 42 is
// audience_feedback_8, because the list has no 7.
const char* const kSfxFiles[kSfxCount] = {
    // engine
    "sfx/bike_engine_idle.caf", "sfx/bike_engine_up_loop2.caf", "sfx/bike_engine_rev_1.caf",
    "sfx/bike_engine_rev_2.caf", "sfx/bike_engine_rev_3.caf", "sfx/bike_engine_down_1.caf",
    "sfx/bike_engine_down_2.caf", "sfx/bike_engine_down_3.caf", "sfx/bike_engine_down_4.caf",
    // explosions and pickups
    "sfx/barrel_explodes_1.caf", "sfx/barrel_explodes_2.caf", "sfx/barrel_explodes_3.caf",
    "sfx/barrel_explodes_4.caf", "sfx/coin_pickup.caf",
    // bike contacts
    "sfx/bike_tire_hit_1.caf", "sfx/bike_tire_hit_2.caf", "sfx/bike_tire_hit_3.caf",
    "sfx/bike_ground_impact_1.caf", "sfx/bike_ground_impact_2.caf", "sfx/bike_ground_impact_3.caf",
    "sfx/bike_ramp_impact_1.caf", "sfx/bike_ramp_impact_2.caf", "sfx/bike_ramp_impact_3.caf",
    "sfx/bike_braking_ground_1.caf", "sfx/bike_braking_ground_2.caf", "sfx/bike_braking_ramp_1.caf",
    "sfx/bike_braking_ramp_2.caf", "sfx/bike_braking_ramp_3.caf", "sfx/bike_braking_ramp_4.caf",
    "sfx/bike_fall_apart_0.caf", "sfx/bike_fall_apart_1.caf", "sfx/bike_fall_apart_3.caf",
    "sfx/bike_fall_apart_5.caf", "sfx/impact_1.caf", "sfx/impact_2.caf", "sfx/impact_3.caf",
    // crowd
    "sfx/audience_feedback_1.caf", "sfx/audience_feedback_2.caf", "sfx/audience_feedback_3.caf",
    "sfx/audience_feedback_4.caf", "sfx/audience_feedback_5.caf", "sfx/audience_feedback_6.caf",
    "sfx/audience_feedback_8.caf", "sfx/audience_feedback_9.caf", "sfx/audience_feedback_10.caf",
    "sfx/audience_feedback_11.caf", "sfx/audience_feedback_12.caf", "sfx/audience_feedback_13.caf",
    "sfx/audience_feedback_14.caf",
    // interface
    "sfx/card_turn_over_5.caf", "sfx/button_down_1.caf", "sfx/button_up_1.caf",
    "sfx/finish_line_reached_beats_time_3.caf",
    // props
    "sfx/squash01.caf", "sfx/squash02.caf", "sfx/squash03.caf", "sfx/squash04.caf",
    // menus
    "sfx/menu_card_hit_star.caf", "sfx/menu_card_move.caf", "sfx/menu_final_score_star_1.caf",
    "sfx/menu_final_score_star_2.caf", "sfx/menu_final_score_star_3.caf", "sfx/menu_level_easy.caf",
    "sfx/menu_level_medium.caf", "sfx/menu_level_hard.caf", "sfx/menu_level_extreme.caf",
    // animals and ice
    "sfx/sheep_1.caf", "sfx/sheep_2.caf", "sfx/moose_1.caf", "sfx/moose_2.caf", "sfx/ice_01.caf",
    "sfx/ice_02.caf", "sfx/ice_03.caf", "sfx/ice_04.caf"};

// The voice argument of playVoice indexes this table. The repeated files, Hurt17 at 0 and 3 and
// Hurt28 at 1 and 7, are loaded once per position and so take two sound slots each.
const char* const kRiderVoiceFiles[kRiderVoiceCount] = {
    "sfx/Hurt17.caf",          "sfx/Hurt28.caf",          "sfx/Hurt13.caf",   "sfx/Hurt17.caf",
    "sfx/Hurt19.caf",          "sfx/Hurt20.caf",          "sfx/Hurt24.caf",   "sfx/Hurt28.caf",
    "sfx/Hurt37.caf",          "sfx/Hurt40.caf",          "sfx/Hurt43.caf",   "sfx/Hurt44.caf",
    "sfx/Hurt48.caf",          "sfx/Hurt54.caf",          "sfx/Hurt59.caf",   "sfx/Hurt61.caf",
    "sfx/Hurt63.caf",          "sfx/Idle12.caf",          "sfx/Laugh30.caf",  "sfx/Laugh17.caf",
    "sfx/Laugh08.caf",         "sfx/Laugh09.caf",         "sfx/Laugh10.caf",  "sfx/AlmostTripped01.caf",
    "sfx/AlmostTripped29.caf", "sfx/AlmostTripped33.caf", "sfx/Yeehaa20.caf", "sfx/Laugh21.caf",
    "sfx/Laugh22.caf",         "sfx/OYeah16.caf",         "sfx/Yeehaa25.caf", "sfx/Yeehaa26.caf"};

const char* const kSecondVoiceFiles[kSecondVoiceCount] = {
    "sfx/raruvur_cough_1.caf",      "sfx/raruvur_cough_2.caf",      "sfx/raruvur_die_1.caf",
    "sfx/raruvur_die_2.caf",        "sfx/raruvur_whine_1.caf",      "sfx/raruvur_whine_2.caf",
    "sfx/raruvur_fall_1.caf",       "sfx/raruvur_fall_2.caf",       "sfx/raruvur_fall_3.caf",
    "sfx/raruvur_fall_4.caf",       "sfx/raruvur_happy_1.caf",      "sfx/raruvur_happy_2.caf",
    "sfx/raruvur_chkpnt_1.caf",     "sfx/raruvur_chkpnt_2.caf",     "sfx/raruvur_chkpnt_3.caf",
    "sfx/raruvur_chkpnt_4.caf",     "sfx/raruvur_chkpnt_5.caf",     "sfx/raruvur_jump_1.caf",
    "sfx/raruvur_jump_2.caf",       "sfx/raruvur_jump_3.caf",       "sfx/raruvur_jump_4.caf",
    "sfx/raruvur_wheel_flip_1.caf", "sfx/raruvur_wheel_flip_2.caf", "sfx/raruvur_balance_1.caf",
    "sfx/raruvur_balance_2.caf"};

const char* const kThemeMusicFiles[6] = {"mus/Green_Hills_atmo_loop.mp3", "mus/Cold_Mountains_atmo_loop.mp3",
                                         "mus/Desert_atmo_loop.mp3",      "mus/Desert_atmo_loop.mp3",
                                         "mus/Desert_atmo_loop.mp3",      "mus/Desert_atmo_loop.mp3"};
const char* const kMenuMusicFile = "mus/Tavern.mp3";

namespace
{

uint32_t loadFromBundle(EngineContext& ctx, const char* file)
{
    std::string path = std::string(ctx.resourcePath.c_str()) + file;
    return ctx.sound->loadSound(path.c_str());
}

// The voice-set rule: riders 0, 1 and 3 speak with the rider set, 2 and 4
// with the second set, 5 and above not at all.
bool usesSecondSet(int32_t character)
{
    return character == 2 || character == 4;
}

} // namespace

// Without a sound system the table is filled with zeros. Handles already in it are overwritten,
// not unloaded.
void loadSfxTable(EngineContext& ctx)
{
    for (int32_t id = 0; id < kSfxCount; ++id)
        ctx.sfx[id] = ctx.sound ? loadFromBundle(ctx, kSfxFiles[id]) : 0;
}

void loadVoiceSet(EngineContext& ctx, int32_t character)
{
    if (character < 0 || character > 4 || !ctx.sound)
        return;
    // std::exchange zeroes the stored handle while passing the old one on, so the set that is not
    // loaded below ends up all zeros. unloadSound ignores handles that were 0 already. Unloading
    // first also frees slots that loadSound can take again for the new set.
    for (uint32_t& handle : ctx.riderVoices)
        ctx.sound->unloadSound(std::exchange(handle, 0u));
    for (uint32_t& handle : ctx.secondVoices)
        ctx.sound->unloadSound(std::exchange(handle, 0u));
    if (usesSecondSet(character))
        for (int32_t i = 0; i < kSecondVoiceCount; ++i)
            ctx.secondVoices[i] = loadFromBundle(ctx, kSecondVoiceFiles[i]);
    else
        for (int32_t i = 0; i < kRiderVoiceCount; ++i)
            ctx.riderVoices[i] = loadFromBundle(ctx, kRiderVoiceFiles[i]);
}

uint32_t playSfx(EngineContext& ctx, SfxId id, int32_t loop, float volume)
{
    if (id < 0 || id >= kSfxCount || !ctx.sound)
        return 0;
    return ctx.sound->playSound(ctx.sfx[id], loop, volume, 1.0f);
}

// Picks the set by the same rule as loadVoiceSet, so it finds handles only if that was last called
// for a rider of the same set; otherwise the handle is 0 and nothing sounds.
uint32_t playVoice(EngineContext& ctx, int32_t character, int32_t voice, int32_t loop, float volume)
{
    if (character < 0 || character > 4 || voice < 0 || !ctx.sound)
        return 0;
    if (usesSecondSet(character))
        return voice < kSecondVoiceCount ? ctx.sound->playSound(ctx.secondVoices[voice], loop, volume, 1.0f)
                                         : 0;
    return voice < kRiderVoiceCount ? ctx.sound->playSound(ctx.riderVoices[voice], loop, volume, 1.0f) : 0;
}

void stopSfxChannel(EngineContext& ctx, uint32_t channel)
{
    if (ctx.sound)
        ctx.sound->stopChannel(channel);
}

void setSfxChannelVolume(EngineContext& ctx, uint32_t channel, float volume)
{
    if (ctx.sound)
        ctx.sound->setChannelVolume(channel, volume);
}

void startEngineIdle(EngineContext& ctx, float volume)
{
    // A failed start stores 0, which is not -1: no retry until the next stop.
    if (ctx.idleChannel == -1)
        ctx.idleChannel = int32_t(playSfx(ctx, sfx::kEngineIdle, 1, volume * 1.8f));
}

void stopEngineIdle(EngineContext& ctx)
{
    if (ctx.idleChannel == -1)
        return;
    // Channel 0, left by a failed start, is ignored further down, and the reset to -1 is what lets
    // startEngineIdle try again.
    stopSfxChannel(ctx, uint32_t(ctx.idleChannel));
    ctx.idleChannel = -1;
}

void setEngineThrottle(EngineContext& ctx, float volume)
{
    // Unlike the idle loop, a throttle start that failed leaves 0 here and so is tried again on
    // the next call. The call that starts the loop does not touch the idle volume.
    if (ctx.throttleChannel == 0)
    {
        ctx.throttleChannel = playSfx(ctx, sfx::kEngineThrottle, 1, volume);
        return;
    }
    setSfxChannelVolume(ctx, ctx.throttleChannel, volume);
    // While the throttle is heard, the idle loop drops to a fixed level: volume 0.6 gives throttle
    // 0.6 and idle 0.1, while volume 0 silences both.
    if (ctx.idleChannel != -1)
        setSfxChannelVolume(ctx, uint32_t(ctx.idleChannel), volume > 0.0f ? 0.1f : volume);
}

// A silent loop still counts as playing, so playSound does not give its channel away and the next
// setEngineThrottle only has to raise the volume.
void releaseEngineThrottle(EngineContext& ctx, bool playDown, float volume)
{
    // The throttle loop goes on silently and keeps its channel.
    setSfxChannelVolume(ctx, ctx.throttleChannel, 0.0f);
    if (ctx.idleChannel != -1)
        setSfxChannelVolume(ctx, uint32_t(ctx.idleChannel), volume * 1.2f);
    // The remainder is 0 to 3, hence cues 5 to 8. Without playDown, lastCueChannel keeps its
    // earlier value.
    if (playDown)
        ctx.lastCueChannel = playSfx(ctx, sfx::kEngineDownFirst + std::rand() % 4, 0, volume);
}

void playEngineRev(EngineContext& ctx, float volume)
{
    ctx.lastCueChannel = playSfx(ctx, sfx::kEngineRevFirst + std::rand() % 3, 0, volume);
}

// The level runs from 0.10 to 0.59 and acts as a ceiling on the volume. With volume 0.3, a
// remainder of 37 gives level 0.47 and plays at 0.3, while a remainder of 5 gives 0.15 and plays
// at 0.15.
void playCrowdReaction(EngineContext& ctx, float volume)
{
    // Two draws in this order: the level, then the cue.
    float level = float(std::rand() % 50 + 10) / 100.0f;
    // 13 is the number of crowd files in kSfxFiles, so the cue stays within 36 to 48; adding one
    // means changing both.
    SfxId cue = sfx::kCrowdFirst + std::rand() % 13;
    ctx.lastCueChannel = playSfx(ctx, cue, 0, volume < level ? volume : level);
}

void playFinishLineSound(EngineContext& ctx, float volume)
{
    ctx.lastCueChannel = playSfx(ctx, sfx::kFinishLine, 0, volume);
}

// Gives the channel back to the caller and leaves lastCueChannel alone. The press is played softer
// than the release: volume 1.0 gives 0.3 for down and 1.0 for up.
uint32_t playButtonSound(EngineContext& ctx, bool up, float volume)
{
    if (up)
        return playSfx(ctx, sfx::kButtonUp, 0, volume);
    return playSfx(ctx, sfx::kButtonDown, 0, volume * 0.3f);
}
