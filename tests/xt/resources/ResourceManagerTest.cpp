/*
 * Checks how a ResourceManager names, shares and releases textures, atlases and effects. Loading
 * an atlas makes a page record in resources, under the atlas path, and sprite entries in textures,
 * under the sprite names; findTexture hands out pointers to those entries. The pointers outlive
 * their page: removing or reloading it changes what the entry points at, not the entry. Misses and
 * failed texts are reported on stdout, so the tests capture the log around each call whose output
 * matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestFiles.h"
#include "support/BuiltBundle.h"
#include "xt/base/Exception.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/resources/ResourceManager.h"

using testing::HasSubstr;

namespace
{

// Three 8 x 8 sprites on a 16 x 16 page. Sign-13 has a dash and digits in its name, so a lookup
// must cut nothing but the image extension.
const char* const kAtlasText = "atlas name=Test w=16 h=16 texeloffset=0.5\n"
                               "  name=Theme-Sky x=0 y=0 w=8 h=8\n"
                               "  name=a x=8 y=0 w=8 h=8\n"
                               "  name=Sign-13 x=0 y=8 w=8 h=8\n";

class ResourceManagerTest : public gltest::DeviceTest
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first, as loading textures needs its device.
        gltest::DeviceTest::SetUp();
        folder.write("res/20/Test.png", restest::solidPng(16, 16, 0x808080FF));
        folder.write("res/20/Test.atlas", std::string(kAtlasText));
        // The folder ends in a slash, and the tests give names relative to it, such as "20/Test".
        manager = std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(),
                                                        (folder.path / "res/").string().c_str());
    }
    void TearDown() override
    {
        manager.reset(); // deletes textures: while the context is current
        gltest::DeviceTest::TearDown();
    }

    // What the engine log printed during f.
    template <typename F> std::string printed(F f)
    {
        // Captures cannot be nested, so f must not call printed itself. An exception leaving f
        // would skip the second call and leave the capture open, which is why the tests put
        // EXPECT_THROW inside the lambda.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    restest::TempFolder folder;
    std::unique_ptr<xt::ResourceManager> manager;
};

TEST_F(ResourceManagerTest, FindTextureStripsImageExtensionsOnce)
{
    manager->loadAtlas("20/Test", {});
    // Different extensions can both go, but the same one goes only once: a.png.tga finds a, while
    // a.png.png still asks for a.png and misses.
    const struct
    {
        const char* asked;
        const char* found; // null: a miss
    } cases[] = {
        {"Theme-Sky.png", "Theme-Sky"}, {"Theme-Sky", "Theme-Sky"}, {"a.png.tga", "a"},
        {"Sign-13.tga", "Sign-13"},     {"Sign-13.psd", "Sign-13"}, {"x.PNG", nullptr},
        {"a.png.png", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        TextureEntry* entry = nullptr;
        const std::string log = printed([&] { entry = manager->findTexture(c.asked); });
        if (c.found)
        {
            EXPECT_EQ(entry, *manager->textures.find(c.found));
            EXPECT_EQ(log, "");
        }
        else
        {
            EXPECT_EQ(entry, xt::ResourceManager::defaultEntry());
            // The warning quotes the name as it was asked for, with its extension.
            EXPECT_EQ(log, std::string("WARNING: Texture not found: ") + c.asked + "\n");
        }
    }
}

TEST_F(ResourceManagerTest, AMissGivesTheSharedDefaultEntry)
{
    // The default entry has no texture and a size of -1, but a neutral scale and offset, so a
    // caller gets an entry to read and not a null pointer.
    TextureEntry* first = nullptr;
    EXPECT_EQ(printed([&] { first = manager->findTexture("missing.tga"); }),
              "WARNING: Texture not found: missing.tga\n");
    EXPECT_EQ(first->texture, nullptr);
    EXPECT_EQ(first->width, -1);
    EXPECT_EQ(first->height, -1);
    EXPECT_FLOAT_EQ(first->scaleU, 1.0f);
    EXPECT_FLOAT_EQ(first->offsetV, 0.0f);
    // Wrapped in printed only to keep the expected warning out of the test output.
    printed([&] { EXPECT_EQ(manager->findTexture("other"), first); });

    // Looked up every frame, a missing name is reported once.
    const std::string again = printed(
        [&]
        {
            for (int frame = 0; frame < 100; ++frame)
            {
                manager->findTexture("missing.tga");
                // This spelling was never reported, yet it stays quiet: the report is remembered
                // for the name without its extension, which missing.tga has already used up.
                manager->findTexture("missing.png");
                manager->findTexture("other");
            }
        });
    EXPECT_EQ(again, "");
    // A name not asked for before is still reported, so the silence above is not a limit on the
    // number of warnings.
    EXPECT_EQ(printed([&] { manager->findTexture("third.tga"); }), "WARNING: Texture not found: third.tga\n");
}

TEST_F(ResourceManagerTest, ANameAnAtlasOfTheBundleIndexHoldsIsQuietUntilItsAtlasLoads)
{
    folder.write("res/20/Later.png", restest::solidPng(16, 16, 0xFFFFFFFF));
    folder.write("res/20/Later.atlas", std::string("atlas name=Later w=16 h=16 texeloffset=0\n"
                                                   "  name=Banner x=0 y=0 w=16 h=8\n"));
    // The width is no number, so this header cannot be read and its sprite Lost must not count as
    // known.
    folder.write("res/20/Broken.atlas",
                 std::string("atlas name=Broken w=x h=4\n  name=Lost x=0 y=0 w=4 h=4\n"));
    // The index also names an atlas that is not there, and files that are no atlas.
    folder.write("res/files.index", std::string("20/Test.atlas\n20/Test.png\n20/Later.atlas\n20/Later.png\n"
                                                "20/Gone.atlas\n20/Broken.atlas\nLevels/easy_01.dat\n"));
    // Set before the first lookup. The name is relative to the manager's folder, as the atlas
    // names in the index are.
    manager->bundleIndex = "files.index";
    manager->loadAtlas("20/Test", {});

    TextureEntry* banner = nullptr;
    EXPECT_EQ(printed([&] { banner = manager->findTexture("Banner.png"); }), "");
    // Quiet does not mean found: until the atlas loads, the caller gets the same default entry as
    // for a real miss.
    EXPECT_EQ(banner, xt::ResourceManager::defaultEntry());
    // What no atlas holds, or only one whose text cannot be read, is missing.
    EXPECT_EQ(printed([&] { manager->findTexture("Banners.png"); }),
              "WARNING: Texture not found: Banners.png\n");
    EXPECT_EQ(printed([&] { manager->findTexture("Lost.tga"); }), "WARNING: Texture not found: Lost.tga\n");
    EXPECT_EQ(printed([&] { manager->findTexture("Later"); }), "WARNING: Texture not found: Later\n")
        << "an atlas's own name is no sprite";

    manager->loadAtlas("20/Later", {});
    // The earlier miss must not stick. The name now gives the entry of the loaded atlas, on its
    // page and with the height 8 from the text.
    EXPECT_EQ(printed([&] { banner = manager->findTexture("Banner.png"); }), "");
    EXPECT_EQ(banner->texture, manager->resources.find("20/Later")->texture);
    EXPECT_EQ(banner->height, 8);
}

TEST_F(ResourceManagerTest, AnIndexThatCannotBeReadLeavesEveryMissReported)
{
    manager->bundleIndex = "no.index";
    // Test.atlas is on disk and holds a, but this test neither loads it nor has an index that
    // names it, so the miss is reported.
    EXPECT_EQ(printed([&] { manager->findTexture("a.png"); }), "WARNING: Texture not found: a.png\n");
}

TEST_F(ResourceManagerTest, AtlasFailures)
{
    // A missing page throws and registers nothing.
    EXPECT_THROW(manager->loadAtlas("20/NoPage", {}), xt::IOException);
    EXPECT_EQ(manager->resources.find("20/NoPage"), nullptr);

    // A missing or unreadable text keeps the page and makes no entries.
    folder.write("res/20/NoText.png", restest::solidPng(4, 4, 0xFFFFFFFF));
    folder.write("res/20/BadHeader.png", restest::solidPng(4, 4, 0xFFFFFFFF));
    folder.write("res/20/BadHeader.atlas",
                 std::string("atlas name=Bad w=x h=4\n  name=Lost x=0 y=0 w=4 h=4\n"));
    EXPECT_EQ(printed([&] { manager->loadAtlas("20/NoText", {}); }),
              "ERROR: unable to load 20/NoText.atlas!\n");
    EXPECT_EQ(printed([&] { manager->loadAtlas("20/BadHeader", {}); }),
              "ERROR: unable to load 20/BadHeader.atlas!\n");
    ASSERT_NE(manager->resources.find("20/NoText"), nullptr);
    EXPECT_EQ(manager->resources.find("20/NoText")->texture->width, 4);
    EXPECT_NE(manager->resources.find("20/BadHeader"), nullptr);
    // No atlas text was read in this test, so there is no entry at all, not even for the Lost line
    // after the bad header.
    EXPECT_EQ(manager->textures.count, 0);
}

TEST_F(ResourceManagerTest, RemovingThePageDetachesItsEntries)
{
    manager->loadAtlas("20/Test", {});
    // Kept over the removal and the reload below, to show that all three states belong to one
    // entry.
    TextureEntry* sky = manager->findTexture("Theme-Sky");
    EXPECT_NE(sky->texture, nullptr);
    manager->removeResource("20/Test");
    EXPECT_EQ(manager->resources.find("20/Test"), nullptr);
    // The handle stays valid and no longer reaches the freed page.
    EXPECT_EQ(manager->findTexture("Theme-Sky.png"), sky);
    EXPECT_EQ(sky->texture, nullptr);

    // Loading the atlas again re-points the same entries.
    manager->loadAtlas("20/Test", {});
    EXPECT_EQ(sky->texture, manager->resources.find("20/Test")->texture);

    // Removal strips the extension as lookup does, so the .tga name removes Theme-Sky. The entry
    // has left the map by then, and sky is not read again.
    manager->removeTexture("Theme-Sky.tga");
    printed([&] { EXPECT_EQ(manager->findTexture("Theme-Sky"), xt::ResourceManager::defaultEntry()); });
    // Removing a name that is not held must do nothing, for resources and textures alike.
    manager->removeResource("never loaded");
    manager->removeTexture("never loaded");
}

TEST_F(ResourceManagerTest, LoadingAnAtlasAgainReplacesItsPage)
{
    manager->loadAtlas("20/Test", {});
    TextureEntry* a = manager->findTexture("a");
    // The second page names only one entry; the others must not keep the old page.
    folder.write("res/20/Test.atlas",
                 std::string("atlas name=Test w=16 h=16 texeloffset=0\n  name=a x=0 y=0 w=4 h=4\n"));
    manager->loadAtlas("20/Test", {});
    // The new page takes over the record of the same name and adds none.
    EXPECT_EQ(manager->resources.count, 1);
    const xt::Texture* page = manager->resources.find("20/Test")->texture;
    EXPECT_EQ(a->texture, page);
    EXPECT_EQ(a->width, 4);
    // The entry is still found, but without a texture: the old page is gone and the new text gives
    // Theme-Sky no place.
    EXPECT_EQ(manager->findTexture("Theme-Sky")->texture, nullptr);

    // A page that fails to load leaves the loaded one alone.
    std::filesystem::remove(folder.path / "res/20/Test.png");
    EXPECT_THROW(manager->loadAtlas("20/Test", {}), xt::IOException);
    EXPECT_EQ(manager->resources.find("20/Test")->texture, page);
    EXPECT_EQ(a->texture, page);
}

TEST_F(ResourceManagerTest, EnsureTextureLoadedLoadsOnlyWhatNoAtlasHolds)
{
    manager->loadAtlas("20/Test", {});
    // The sprite is found in the atlas, so no file is looked for and the count stays at the one
    // atlas page.
    EXPECT_EQ(manager->ensureTextureLoaded("Sign-13.tga"), 0);
    EXPECT_EQ(manager->resources.count, 1);

    folder.write("res/Wall.png", restest::solidPng(2, 2, 0xFFFFFFFF));
    std::string log = printed([&] { EXPECT_EQ(manager->ensureTextureLoaded("Wall.psd"), 0); });
    // The lookup comes first and reports the miss, and only then is the file loaded. The record
    // goes under Wall, without the .psd, and the loader finds Wall.png.
    EXPECT_EQ(log, "WARNING: Texture not found: Wall.psd\n");
    ASSERT_NE(manager->resources.find("Wall"), nullptr);
    EXPECT_EQ(manager->resources.find("Wall")->texture->width, 2);
    // Loaded again, the record keeps one texture.
    printed([&] { manager->ensureTextureLoaded("Wall.psd"); });
    // One record for the atlas page and one for Wall, which the second call reuses.
    EXPECT_EQ(manager->resources.count, 2);

    printed([&] { EXPECT_THROW(manager->ensureTextureLoaded("Nowhere.png"), xt::IOException); });
    EXPECT_EQ(manager->resources.find("Nowhere"), nullptr);
}

TEST_F(ResourceManagerTest, EffectsAreKeptUnderTheirName)
{
    // A second manager, on the built bundle, because the temporary folder holds no effects. As a
    // local it is destroyed before TearDown ends the device.
    xt::ResourceManager bundle(&xt::IOSFileSystem::instance(), support::builtBundle().c_str());
    xt::RefPtr<xt::Effect> opaque = bundle.loadEffect("Effects/Opaque");
    ASSERT_TRUE(opaque);
    EXPECT_EQ(bundle.effects.find("Effects/Opaque")->get(), opaque.get());
    // One load fills two maps: effects under the plain name, resources under the name with .xtfx.
    const xt::ResourceRecord* record = bundle.resources.find("Effects/Opaque.xtfx");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, xt::ResourceEffect);
    EXPECT_EQ(record->effect, opaque.get());

    // Loaded again, the name holds the new effect alone.
    xt::RefPtr<xt::Effect> again = bundle.loadEffect("Effects/Opaque");
    EXPECT_EQ(bundle.effects.count, 1);
    EXPECT_EQ(bundle.resources.count, 1);
    // Only the local handle is left, so both maps have let go of the first effect.
    EXPECT_EQ(opaque.refCount(), 1);
    EXPECT_EQ(bundle.resources.find("Effects/Opaque.xtfx")->effect, again.get());

    // Forgetting the record leaves the effect loaded.
    bundle.removeResource("Effects/Opaque.xtfx");
    // The two references are the local handle and the one in effects; the removed record no longer
    // counts.
    EXPECT_EQ(again.refCount(), 2);
    EXPECT_THROW(bundle.loadEffect("Effects/Missing"), xt::IOException);
}

} // namespace
