#pragma once
// Time texts, fades, alerts and the geometry between touches, screen and world.

struct ScreenServices
{
};
