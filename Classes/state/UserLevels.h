#pragma once
// User-level save slots, online and downloaded level lists.

struct UserLevelTables
{
};
