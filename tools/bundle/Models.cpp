/*
 * Runs the prop, character and scene model writers one after another.
 */
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ModelSets.h"

namespace bundle
{

void writeModels(const BundlePaths& paths)
{
    writePropModels(paths);
    writeCharacterModels(paths);
    writeSceneModels(paths);
}

} // namespace bundle
