#pragma once
// Where the title screen's buttons are: the drawing and the input branches
// both take their rectangles from here, so a click acts where its button is
// drawn. Rectangles are overlay pixels, (x, y) the top-left corner with y up.

#include <cstdint>

#include "ui/ScreenRect.h"

class GameData;
struct EngineContext;

using MenuRect = ScreenRect;

struct TitleLayout
{
    float W = 0.0f;
    float H = 0.0f;
    float S = 0.0f;

    // Main menu.
    MenuRect settings;     // the options button
    MenuRect moreGames;    // the featured-level button
    MenuRect achievements; // these two only while the leaderboard service is on
    MenuRect leaderboards;
    // A release counts on a fifth more of them, grown out from the screen's
    // top and middle, as a thumb covers more than it aims at.
    MenuRect achievementsRelease;
    MenuRect leaderboardsRelease;
    MenuRect tabs[5]; // Easy, Medium, Hard, Extreme, user levels, as drawn
    // Where the tabs take a touch: their drawn columns, a press over a tab's
    // height from the bottom edge, a release only on the lower three fifths
    // of that, so a thumb that slides up off the row lets it go.
    MenuRect tabPress[5];
    MenuRect tabRelease[5];
    MenuRect selector;  // the checkpoint-mode selector, in thirds
    MenuRect riderArea; // a release here opens the chooser
    // The invitation to choose a rider: held still over the sweeping scene,
    // inside the rider area under the top buttons, left of the leaderboard.
    MenuRect riderBanner;

    // Chooser.
    float spacing = 0.0f; // A: one rider's step along the carousel
    float centre = 0.0f;  // cx: the carousel's middle
    float frameHeight = 0.0f;
    MenuRect carouselBand; // a press here starts a drag
    MenuRect leftRider;    // the neighbours a tap nudges to
    MenuRect rightRider;
    MenuRect carouselClip; // the box the carousel's pictures are cut to
    MenuRect description;  // the panel under it with the rider's lines
    MenuRect select;
    MenuRect back;
};

TitleLayout titleLayout(const GameData& g, const EngineContext& ctx);

// The carousel offset that rests on a rider: A x j, j = 1 for rider 5, 2 for
// 1, 3 for 4, 4 for 3, 5 for 2, 6 for 0; any other value rests on rider 5.
float chooserOffsetFor(int32_t character, float spacing);
