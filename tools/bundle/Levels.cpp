#include "tools/bundle/Bundle.h"

namespace bundle
{

void writeLevels(const BundlePaths&)
{
    // Nothing of this kind is generated yet.
}

} // namespace bundle
