#pragma once
// Progress records of the levels and the golden mascots.

struct ProgressTables
{
};
