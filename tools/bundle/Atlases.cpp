#include "tools/bundle/Bundle.h"

namespace bundle
{

void writeAtlases(const BundlePaths&)
{
    // Nothing of this kind is generated yet.
}

} // namespace bundle
