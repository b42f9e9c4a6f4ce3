/*
 * Checks that decoding pages ahead of time changes nothing but when the work is done. Bases, which
 * are paths without an extension, are queued on a PagePrefetch; once it is installed, an ordinary
 * TextureLoader load can use its pages, and take hands one out directly. The installed prefetch is
 * reached through static calls, so a test that installs one must see it uninstalled before the
 * next load that should run without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TextureReadback.h"
#include "xt/base/Exception.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/resources/PagePrefetch.h"
#include "xt/resources/TextureLoader.h"

using restest::Bytes;

namespace
{

// What a load leaves in a texture: its size, format and pixels, or the
// failure it threw.
struct Loaded
{
    int32_t width = 0;
    int32_t format = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    // Compares the error text too, so two failed loads are equal only when they failed with the
    // same message.
    bool operator==(const Loaded&) const = default;
};

class PagePrefetchTest : public gltest::DeviceTest
{
  protected:
    Loaded load(const std::string& base)
    {
        std::unique_ptr<xt::Texture2D_GLES2> texture(xt::createTexture2D());
        Loaded loaded;
        try
        {
            loader.load(texture.get(), base.c_str(), xt::TextureParams{});
        }
        catch (const xt::Exception& e)
        {
            loaded.error = e.message.c_str();
            return loaded;
        }
        loaded.width = texture->width;
        loaded.format = texture->format;
        // A load can succeed and still leave the texture empty, and then there is no level to read
        // back.
        if (texture->width > 0)
            loaded.pixels = restest::readTexture(texture.get());
        return loaded;
    }

    restest::TempFolder folder;
    xt::TextureLoader loader{&xt::IOSFileSystem::instance()};
};

// Whatever the files, a page decoded ahead loads exactly as one the loader
// decodes itself, failures included.
TEST_F(PagePrefetchTest, PagesDecodedAheadLoadAsTheLoaderLoadsThem)
{
    // The default pixel format takes four bytes a pixel, so a 4 x 4 level needs 4 * 4 * 4 = 64
    // bytes.
    restest::PvrFile pvr;
    pvr.data.assign(4 * 4 * 4, 0x40);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"opaque.png", restest::solidPng(3, 2, 0x204060FF)},
        {"translucent.png", restest::solidPng(3, 2, 0x204060FF, 4, 0x20406011)},
        {"both.pvr", pvr.bytes()},
        {"both.png", restest::solidPng(2, 2, 0x102030FF)},
        {"masked.png", restest::solidPng(2, 1, 0x204060FF)},
        {"maskedAlpha.png", restest::encodePng(2, 1, 1, {0x11, 0xFF})},
        {"broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3}},
    };
    for (const auto& [name, bytes] : files)
        folder.write(name, bytes);
    const std::vector<std::string> bases = {"opaque", "translucent", "both", "masked", "broken", "missing"};

    // The reference results must be made before install, or they could come from the prefetch as
    // well.
    std::vector<Loaded> alone;
    for (const std::string& base : bases)
        alone.push_back(load((folder.path / base).string()));
    // Without these two checks the comparison below would also pass if every load failed alike, or
    // if the broken file loaded.
    ASSERT_EQ(alone[0].width, 3);
    ASSERT_FALSE(alone[4].error.empty());

    xt::PagePrefetch prefetch(&xt::IOSFileSystem::instance(), 2);
    for (const std::string& base : bases)
        prefetch.queue((folder.path / base).string());
    xt::PagePrefetch::install(&prefetch);
    for (size_t i = 0; i < bases.size(); ++i)
        EXPECT_EQ(load((folder.path / bases[i]).string()), alone[i]) << bases[i];
    xt::PagePrefetch::install(nullptr);
}

TEST_F(PagePrefetchTest, APageIsTakenOnceAndOnlyWhenQueued)
{
    folder.write("page.png", restest::solidPng(4, 4, 0x102030FF, 0, 0x10203000));
    const std::string base = (folder.path / "page").string();
    xt::PagePrefetch prefetch(&xt::IOSFileSystem::instance(), 1);
    EXPECT_FALSE(prefetch.take(base).image) << "never queued";
    prefetch.queue(base);
    // Queued twice, the base still yields a single page: the second take below comes back empty.
    prefetch.queue(base);
    // Whether the worker has started on it or not, the page comes back.
    const xt::PagePrefetch::Page page = prefetch.take(base);
    ASSERT_TRUE(page.image);
    EXPECT_EQ(page.image->width, 4u);
    EXPECT_TRUE(page.translucent);
    EXPECT_FALSE(prefetch.take(base).image) << "taken already";
}

// Pages nobody takes are dropped with the prefetch, even while being decoded,
// and a destroyed prefetch is no longer installed.
TEST_F(PagePrefetchTest, AnEndedPrefetchDropsItsPagesAndUninstallsItself)
{
    folder.write("big.png", restest::solidPng(512, 512, 0x102030FF));
    {
        xt::PagePrefetch prefetch(&xt::IOSFileSystem::instance(), 2);
        // The trailing spaces make eight different bases, of which only the first, with none, has
        // a file. The others fail to decode, and the plain name queued after the loop is a
        // duplicate.
        for (int i = 0; i < 8; ++i)
            prefetch.queue((folder.path / "big").string() + std::string(size_t(i), ' '));
        prefetch.queue((folder.path / "big").string());
        xt::PagePrefetch::install(&prefetch);
    }
    EXPECT_EQ(xt::PagePrefetch::installed(), nullptr);
    // With the prefetch gone, the loader has to decode the page itself.
    EXPECT_EQ(load((folder.path / "big").string()).width, 512);
}

} // namespace
