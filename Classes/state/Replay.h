#pragma once
// Replay and ghost frames in memory.

struct ReplayTables
{
};
