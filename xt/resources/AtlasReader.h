#pragma once
// The ".atlas" text of a texture atlas: a header line
// "atlas name=%511s w=%10d h=%10d texeloffset=%10f" with the page size and the
// inset t applied on each side of every rectangle, then one line per entry
// "  name=%511s x=%10d y=%10d w=%10d h=%10d" up to the first empty line or
// the end. A line that does not scan repeats the previous entry's values.

#include "xt/base/HashMap.h"
#include "xt/base/Stream.h"
#include "xt/gles2/Texture.h"

namespace xt
{

// Entries by name, owned by the map's holder.
using TextureEntryMap = HashMap<TextureEntry*>;

// Points every entry the text names at the page, making the entries not yet
// in the map. Throws IOException naming the stream when the header does not
// scan or gives a page size below 1.
void readAtlas(InStream& in, Texture* page, TextureEntryMap& entries);
// Adds the names the text holds, without a page; throws as readAtlas.
void readAtlasNames(InStream& in, HashMap<bool>& names);

// Whether the name ends in "_2x": its size in points is half its pixels.
bool isDoubleSizeName(const char* name);

} // namespace xt
