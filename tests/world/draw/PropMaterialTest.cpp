// The bundle's own prop models drawn in their material: tiling coordinates
// run past one repeat of the texture, and every repeat must show the
// material's own atlas entry, never the page around it.
#include <vector>

#include "DrawFixture.h"

namespace
{

using namespace drawtest;

class PropMaterial : public DrawTest
{
  protected:
    // The colours of a material as a box face with one repeat shows it, one
    // texel a pixel, the same light as the prop's face.
    std::vector<Rgba> materialColours(int32_t textureId)
    {
        typeModel(2, "le_box", 64, 64, 64);
        addElement(2, 0, 0, 0, textureId);
        drawFrame();
        std::vector<Rgba> colours;
        for (int y = -60; y <= 60; y += 2)
            for (int x = -60; x <= 60; x += 2)
                colours.push_back(at(float(x), float(y)));
        game().clearElements();
        return colours;
    }

    // Draws a model of the bundle alone, flat on, at the origin.
    void drawBundleModel(const char* file, int32_t type, int32_t textureId)
    {
        loadPodModel(nullptr, (support::builtBundle() + file).c_str(), &bundleModel);
        ASSERT_GT(bundleModel.nodeCount(), 0) << file;
        engine->objectModels[type] = &bundleModel;
        engine->objectPods[type] = nullptr;
        addElement(type, 0, 0, 0, textureId);
        drawFrame();
    }

    RenderModel bundleModel;
};

bool amongColours(const Rgba& c, const std::vector<Rgba>& colours)
{
    for (const Rgba& m : colours)
        if (near(c, m, 10))
            return true;
    return false;
}

TEST_F(PropMaterial, EveryRepeatOfARampsFaceShowsItsOwnMaterial)
{
    struct Case
    {
        const char* file;
        int32_t type;
        int32_t textureId;
    };
    // Wood, rock and ice wedges: 200 wide and high, two repeats each way.
    const Case cases[] = {{"Constant/le_ramp_01.pod", 5, 0},
                          {"Constant/le_ramp_01.pod", 5, 1},
                          {"Constant/le_ramp_11.pod", 47, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " material " + std::to_string(c.textureId));
        const std::vector<Rgba> material = materialColours(c.textureId);
        drawFrame();
        std::vector<Rgba> sky;
        for (int y = -90; y <= 90; y += 6)
            for (int x = -90; x <= 90; x += 6)
                sky.push_back(at(float(x), float(y)));
        drawBundleModel(c.file, c.type, c.textureId);
        // Points well inside the wedge's face, in all four repeats.
        int checked = 0, foreign = 0;
        size_t point = 0;
        for (int y = -90; y <= 90; y += 6)
            for (int x = -90; x <= 90; x += 6)
            {
                const Rgba p = at(float(x), float(y));
                if (near(p, sky[point++], 4))
                    continue;
                ++checked;
                if (!amongColours(p, material))
                    ++foreign;
            }
        game().clearElements();
        EXPECT_GT(checked, 350) << "the ramp's face covers the middle of the view";
        EXPECT_EQ(foreign, 0) << "pixels of the face show colours that are not the material's";
    }
}

} // namespace
