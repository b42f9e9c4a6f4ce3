#include "ui/levels/LevelStats.h"

#include <cstdio>

#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/Overlay.h"
#include "ui/TextFit.h"

namespace
{

constexpr int32_t kFramesPerLine = 50;
// A best time of this or more, read as a float, is the missing-time marker.
constexpr float kMissingTime = 2147483648.0f;

std::string format(const char* pattern, int32_t a, int32_t b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The record the run is measured against: a test ride's creator time, else
// the level's own record in the current checkpoint mode.
struct Record
{
    float best = kMissingTime;
    int32_t second = kNoTime;
};

Record recordOf(const GameData& g)
{
    Record r;
    const int32_t mode = g.player_checkpoints;
    const level_info info = g.peekActualLevelInfo();
    const bool validMode = mode >= 0 && mode < kCheckpointModeCount;
    if (validMode)
    {
        r.best = float(info.best_time[mode][0]);
        r.second = info.best_time[mode][1];
    }
    if (g.le_can_edit)
    {
        // The creator's time is one value, kept without the one before it.
        r.best = g.getSaveSlotCreatorBestTime(g.actual_les);
        r.second = kNoTime;
    }
    return r;
}

float fadeAt(int32_t k)
{
    if (k < 5)
        return float(k) / 5.0f;
    if (k <= 45)
        return 1.0f;
    return 1.0f - (float(k) / 50.0f - 0.9f) / 0.1f;
}

} // namespace

LevelStatsLine levelStatsLine(const GameData& g)
{
    const bool coins = g.race_all_coins_count > 0;
    const bool pumpkins = g.race_all_pumpkins_count > 0;
    const int32_t n = 4 + (coins ? 1 : 0) + (pumpkins ? 1 : 0);
    const int32_t f = g.ianimator ? g.ianimator->getFrame() : 0;
    int32_t index = ((f / kFramesPerLine) % n + n) % n;
    LevelStatsLine line;
    line.fade = fadeAt(((f % kFramesPerLine) + kFramesPerLine) % kFramesPerLine);
    if (g.isFinished)
    {
        // The finished screen always shows the best time, steadily.
        index = 0;
        line.fade = 1.0f;
    }
    const int32_t gotCoins = g.race_coins_count + g.race_coins_queued_count;
    const int32_t gotPumpkins = g.race_pumpkins_count + g.race_pumpkins_queued_count;
    switch (index)
    {
    case 0:
    {
        const float best = recordOf(g).best;
        line.text = "BEST TIME: " + (best >= kMissingTime ? std::string("NONE YET") : g.intToTime(best));
        break;
    }
    case 1:
        line.text = format("TRIES: %d", g.race_retry_count);
        break;
    case 2:
        line.text = format("BACKFLIPS: %d", g.race_backflip_count + g.race_backflip_queued_count);
        break;
    case 3:
        line.text = format("FRONTFLIPS: %d", g.race_frontflip_count + g.race_frontflip_queued_count);
        break;
    case 4:
        line.text = coins ? format("COINS: %d/%d", gotCoins, g.race_all_coins_count)
                          : format("PUMPKINS: %d/%d", gotPumpkins, g.race_all_pumpkins_count);
        break;
    default:
        line.text = format("PUMPKINS: %d/%d", gotPumpkins, g.race_all_pumpkins_count);
        break;
    }
    return line;
}

LevelTimeLine levelTimeLine(const GameData& g)
{
    const float frame = g.animator ? float(g.animator->getFrame()) : 0.0f;
    const float t = g.isCrashed || g.isFinished ? g.race_finished_time : frame / 30.0f * 1000.0f;
    const std::string T = g.intToTime(t);
    LevelTimeLine line;
    if (!g.isFinished)
    {
        line.text = "CURRENT TIME: " + T;
        return line;
    }
    const Record r = recordOf(g);
    if (r.best >= kMissingTime)
    {
        line.text = "FINISH TIME: " + T;
        return line;
    }
    float d = t - r.best;
    if (d == 0.0f)
    {
        // This run is the record. The first run of a level has nothing to
        // be measured against; a later one is compared with the record
        // before it (a tie with it keeps both in the list).
        if (r.second == kNoTime)
        {
            line.text = "FINISH TIME: " + T;
            return line;
        }
        if (float(r.second) != r.best)
            d = t - float(r.second);
    }
    line.text = "FINISH TIME: " + T + " ";
    line.slower = d > 0.0f;
    line.versus = "(" + std::string(line.slower ? "+" : "-") + g.intToTimeOneZero(d < 0.0f ? -d : d) + ")";
    return line;
}

void drawLevelStats(GameData& g, EngineContext& ctx, float alpha, float maxWidth)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const float centreX = m.width / 2.0f; // both rows are centred
    const float statsY = 0.3f * m.height;
    const float timeY = 0.36f * m.height;
    const float size = m.lineHeight * 1.15f;

    const LevelStatsLine stats = levelStatsLine(g);
    rc.setFont(1);
    rc.setTextScale(size);
    rc.setTextScale(sizeToFitWidth(size, rc.literalTextWidth(stats.text.c_str()), maxWidth));
    rc.setTextColor(1, 1, 1, stats.fade * alpha);
    rc.drawLiteralText(stats.text.c_str(), centreX - rc.literalTextWidth(stats.text.c_str()) / 2.0f, statsY);

    // The white part and the coloured difference shrink together.
    const LevelTimeLine time = levelTimeLine(g);
    rc.setTextScale(size);
    const float whole = rc.literalTextWidth(time.text.c_str()) + rc.literalTextWidth(time.versus.c_str());
    rc.setTextScale(sizeToFitWidth(size, whole, maxWidth));
    const float white = rc.literalTextWidth(time.text.c_str());
    const float x = centreX - (white + rc.literalTextWidth(time.versus.c_str())) / 2.0f;
    rc.setTextColor(1, 1, 1, alpha);
    rc.drawLiteralText(time.text.c_str(), x, timeY);
    if (!time.versus.empty())
    {
        if (time.slower)
            rc.setTextColor(239.0f / 255.0f, 92.0f / 255.0f, 60.0f / 255.0f, alpha);
        else
            rc.setTextColor(136.0f / 255.0f, 221.0f / 255.0f, 15.0f / 255.0f, alpha);
        rc.drawLiteralText(time.versus.c_str(), x + white, timeY);
    }
    rc.setFont(0);
}
