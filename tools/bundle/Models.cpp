#include "tools/bundle/Bundle.h"

namespace bundle
{

void writeModels(const BundlePaths&)
{
    // Nothing of this kind is generated yet.
}

} // namespace bundle
