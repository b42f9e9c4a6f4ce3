#pragma once
// Leaderboard pages and achievement records.

struct LeaderboardTables
{
};
