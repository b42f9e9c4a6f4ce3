#pragma once
// Level elements and the tables of removed elements and coins.

struct ElementTables
{
};
