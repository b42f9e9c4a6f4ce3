/*
 * Walks the contact queue and gives each touched element its effect by type: a sound, a count, a
 * removal, a timer or fuel. Coins and pumpkins go first into queued counts, which
 * commitInExtraMode adds to the race counts at once when player_checkpoints is 1. Removals, and
 * the particles of the golden ring, are also written to the replay under the current frame number.
 */
#include "game/Pickups.h"

#include "game/Explosions.h"
#include "game/RidingStats.h"
#include "physics/Box2dAdapter.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "world/PropBodies.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr int32_t kTypeCoin = 15;
constexpr int32_t kTypeJetpack = 17;
constexpr int32_t kTypeSheep = 30;
constexpr int32_t kTypeMoose = 32;
constexpr int32_t kTypeGoldenMascot = 59;
constexpr int32_t kCueCoin = 13;

// The first body in the world naming the uid goes, then the element.
void removePickupBySearch(GameData& gd, int32_t uid)
{
    if (gd.myWorld)
    {
        for (b2Body* b = gd.myWorld->GetBodyList(); b; b = b->GetNext())
        {
            const physics::BodyRecord* record = physics::bodyRecord(b);
            if (record && record->kind == physics::BodyKind::Prop && record->elementUid == uid)
            {
                // The element lets go of its body before the body is destroyed, or bBody would be
                // left dangling. An element that points at another body keeps it.
                if (myElement* e = gd.getElementById(uid); e && e->bBody == b)
                    e->bBody = nullptr;
                gd.myWorld->DestroyBody(b);
                // The loop must stop here, because b is destroyed and its GetNext can no longer be
                // read.
                break;
            }
        }
    }
    // Runs even when no body was found, so an element without one is still taken out of play.
    gd.markElementRemovedById(uid);
    gd.addPickupReplayFrame(gd.game_frame_count, uid);
}

void commitInExtraMode(GameData& gd)
{
    if (gd.player_checkpoints != 1)
        return;
    gd.race_coins_count += gd.race_coins_queued_count;
    gd.race_pumpkins_count += gd.race_pumpkins_queued_count;
    gd.flushRemovedCoinsQueue();
}

// Lifetime totals grow only outside the editable levels and the unofficial online ones; the race
// counts grow regardless.
bool countsStatistics(const GameData& gd)
{
    return !gd.le_can_edit && gd.online_unofficial_level == 0;
}

void countBubble(GameData& gd, int32_t have, int32_t all, const char* what, uint8_t b)
{
    // Two int32_t values take at most 11 characters each, so with the slash and the terminator 24
    // of the 32 bytes are enough.
    char line[32];
    std::snprintf(line, sizeof line, "%d/%d", have, all);
    gd.addBubble(bubbleAboveBike(gd, 1.7f), 1, line, what, 242, 208, b, 30);
}

void goldenRing(GameData& gd)
{
    b2Vec2 p(0.0f, 0.0f);
    if (gd.mainBody)
        p = gd.mainBody->GetPosition();
    for (int32_t k = 0; k < 40; ++k)
    {
        // Forty steps of pi / 20, or 9 degrees, close the circle: k = 10 points along (0, 1), k =
        // 20 along (-1, 0).
        const float a = float(k) * std::numbers::pi_v<float> / 20.0f;
        const Vec3f pos{-p.y, -p.x, -0.1f};
        const Vec3f dir{std::cos(a), std::sin(a), -0.01532f};
        const float speed = rand_FloatRange(0.15f, 0.35f);
        const float growth = rand_FloatRange(0.002f, 0.004f);
        const float size = rand_FloatRange(0.02f, 0.05f);
        gd.addParticle(pos, dir, 1.0f, speed, growth, size, 95, 1);
        gd.addParticleReplayFrame(gd.game_frame_count, pos, dir, 1.0f, speed, growth, size, 95, 1);
    }
}

} // namespace

float coinAchievementPercent(int32_t totalCoins)
{
    // The cast comes before the division, as whole numbers would give 0 below 5000. A total of
    // 1250 gives 25.
    return totalCoins <= 4999 ? float(totalCoins) / 5000.0f * 100.0f : 100.0f;
}

// The blocks below go on reading e->type after a removal, so the removal calls must leave the
// element itself in memory and only mark it.
void PickupRules::processPickups(GameData& gd, RaceSound& sound)
{
    for (int32_t i = 0; i < gd.econtact_count; ++i)
    {
        const int32_t uid = gd.getContact(i).uid;
        myElement* e = gd.getElementById(uid);
        if (!e || e->removed)
            continue;

        const int32_t t = e->type;
        // A crumbling texture counts only on elements that may change texture and are not one of
        // the listed types, which have their own handling or none.
        if (t != kTypeCoin && t != kTypeJetpack && t != props::kTypePumpkin && t != props::kTypeBombkin &&
            t != kTypeSheep && t != props::kTypeSign && e->can_change_texture &&
            e->texture_id == props::kTextureCrumbling)
        {
            // The cue, one of 70 to 73, plays only when the timer call returns false.
            if (!gd.setElementRemovedTimerById(uid, kCrumbleSeconds))
                playRaceCue(gd, sound, 70 + std::rand() % 4, 2.0f);
        }

        if (e->type == kTypeCoin)
        {
            playRaceCue(gd, sound, kCueCoin, 1.0f);
            removePickupBySearch(gd, uid);
            // The uid and the count are queued before commitInExtraMode, so that its commit takes
            // in this coin too.
            gd.addRemovedCoindIdToQueue(uid);
            gd.race_coins_queued_count += 1;
            commitInExtraMode(gd);
            if (countsStatistics(gd))
                gd.total_coins_collected += 1;
            gd.updateAchievement(kCoinAchievement, coinAchievementPercent(gd.total_coins_collected));
            // Shows committed and queued coins together: 3 and 2 of 10 read "5/10".
            countBubble(gd, gd.race_coins_count + gd.race_coins_queued_count, gd.race_all_coins_count,
                        "COINS", 36);
        }
        if (e->type == kTypeJetpack)
        {
            playRaceCue(gd, sound, kCueCoin, 1.0f);
            // Has to be tested before the fuel is added below, which would make every pickup look
            // like one already burning.
            if (gd.nitro_fuel_amount >= 0.0f)
            {
                // Burning already: no second cheer.
                const bool second = gd.player_character == 2 || gd.player_character == 4;
                int32_t v;
                // Draws again until the voice differs from the last one. Each pool has at least
                // two voices, so another is always there, and the initial -1 lets any first draw
                // pass.
                do
                    v = std::rand() % (second ? 2 : 3);
                while (v == lastJetpackVoice);
                sayRiderVoice(gd, sound, (second ? 23 : 29) + v, 3.0f);
                lastJetpackVoice = v;
            }
            removePickupBySearch(gd, uid);
            gd.addHudMessage("NITRO PICKED UP!");
            // Adds to what is left: a pickup at -10 goes on to -70.
            gd.nitro_fuel_amount += -60.0f;
        }
        if (e->type == props::kTypePumpkin)
        {
            playRaceCue(gd, sound, 53 + std::rand() % 4, 3.0f);
            // The position is read before the removal takes the body away, as the pieces are
            // thrown from there. Without a body they start at the origin.
            b2Vec2 at(0.0f, 0.0f);
            if (e->bBody)
                at = e->bBody->GetPosition();
            removeElementWithBody(gd, uid);
            gd.addRemovedCoindIdToQueue(uid);
            gd.race_pumpkins_queued_count += 1;
            commitInExtraMode(gd);
            if (countsStatistics(gd))
                gd.total_pumpkins_collected += 1;
            countBubble(gd, gd.race_pumpkins_count + gd.race_pumpkins_queued_count,
                        gd.race_all_pumpkins_count, "PUMPKINS", 136);
            addPieces(gd, 4, 2, 1, at.x, at.y, false);
        }
        // Only the fuse is set here; the element stays in place until its timer is dealt with
        // elsewhere.
        if (e->type == props::kTypeBombkin)
            gd.setElementRemovedTimerById(uid, kFuseSeconds);
        if (e->type == kTypeGoldenMascot)
        {
            playRaceCue(gd, sound, kCueCoin, 1.0f);
            removePickupBySearch(gd, uid);
            gd.unlockActualGoldenKostrel();
            gd.addBubble(bubbleAboveBike(gd, 1.7f), 1, "GOLDEN", "KOSTREL", 242, 208, 36, 30);
            gd.random_number = rand_FloatRange(0.0f, 0.99f);
            goldenRing(gd);
        }
        // Animals are not removed, so several contacts with one sheep in the queue each ask for a
        // cue, 66 or 67.
        if (e->type == kTypeSheep)
            playRaceCue(gd, sound, 66 + std::rand() % 2, 1.0f);
        if (e->type == kTypeMoose)
            playRaceCue(gd, sound, 68 + std::rand() % 2, 1.0f);
    }
}
