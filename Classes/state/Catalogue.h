#pragma once
// The prop catalogue.

struct CatalogueTables
{
};
