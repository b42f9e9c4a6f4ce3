/*
 * Counts airtime and one-wheel frames, and plays race sounds while noting them in the replay.
 * sayRiderVoice and playRaceCue call the RaceSound they are given and then add a replay frame
 * stamped with game_frame_count, whereas crowd called directly records nothing.
 */
#include "game/RidingStats.h"

#include "audio/SoundCues.h"
#include "physics/Box2dAdapter.h"
#include "state/GameData.h"

void EngineRaceSound::voice(int32_t character, int32_t voice, float volume)
{
    playVoice(ctx_, character, voice, 0, volume);
}

void EngineRaceSound::cue(int32_t sfxId, float volume)
{
    playSfx(ctx_, sfxId, 0, volume);
}

void EngineRaceSound::crowd(float volume)
{
    playCrowdReaction(ctx_, volume);
}

void sayRiderVoice(GameData& gd, RaceSound& sound, int32_t voice, float factor)
{
    if (gd.player_character < 0 || gd.player_character > 4)
        return;
    sound.voice(gd.player_character, voice, gd.sfx_volume * factor);
    // The replay gets the bare factor, without sfx_volume multiplied in.
    gd.addSfxReplayFrame(gd.game_frame_count, kReplayVoiceMark + voice, factor, false);
}

void playRaceCue(GameData& gd, RaceSound& sound, int32_t sfxId, float factor)
{
    sound.cue(sfxId, gd.sfx_volume * factor);
    gd.addSfxReplayFrame(gd.game_frame_count, sfxId, factor, false);
}

void updateWheelLives(GameData& gd)
{
    // Stopping at zero matters, since countRidingStatistics takes any nonzero life as contact.
    if (gd.front_wheel_down_life > 0)
        gd.front_wheel_down_life -= 1;
    if (gd.back_wheel_down_life > 0)
        gd.back_wheel_down_life -= 1;
}

void countRidingStatistics(GameData& gd)
{
    if (gd.game_state != GameState::Race || !gd.controls_enabled)
        return;
    if (gd.inAir)
        gd.total_time_in_air += 1;
    const bool front = gd.front_wheel_down_life != 0;
    const bool back = gd.back_wheel_down_life != 0;
    // Exactly one wheel must have contact; with both or neither, no wheelie counter moves.
    if (front && !back)
        gd.total_front_wheelie_time += 1;
    if (!front && back)
        gd.total_back_wheelie_time += 1;
}

Vec3f bubbleAboveBike(const GameData& gd, float lift)
{
    b2Vec2 p(0.0f, 0.0f);
    if (gd.mainBody)
        p = gd.mainBody->GetPosition();
    // Physics axes are a quarter turn from the world's: a body at (3, 5) with lift 1 gives (-5,
    // 4). Without a body the origin is used.
    const float world[3] = {-p.y, p.x + lift, 0.0f};
    const point touch = worldToTouch(world);
    const float scale = gd.iRetina ? 2.0f : 1.0f;
    return {float(touch.x) * scale, float(touch.y) * scale, 10.0f};
}
