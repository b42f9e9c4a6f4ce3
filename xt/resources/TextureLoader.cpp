/*
 * Turns a base path into an uploaded texture by trying its sources in a fixed order: a page
 * decoded ahead, a PVR file, a DDS file, then ordinary images with an optional separate alpha
 * image. Pictures are decoded to RGBA, merged with their mask in loadImages, and converted and
 * uploaded in uploadImage, where prefetched pages join in directly. PVR data takes its own path,
 * with all its mip levels. Uploading is the last step on both paths, so an exception raised
 * earlier leaves the texture as it was.
 */
#include "xt/resources/TextureLoader.h"

#include <memory>
#include <vector>

#include "xt/base/Exception.h"
#include "xt/base/Log.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/Image.h"
#include "xt/resources/PagePrefetch.h"
#include "xt/resources/TextureReaderPVR.h"

namespace xt
{
namespace
{

// The order is the priority, for the colour and the alpha image alike.
const char* const kImageExtensions[] = {".jpg", ".png", ".tga", ".bmp"};

// Closes the stream when the load ends, however it ends.
struct OpenFile
{
    std::unique_ptr<InStream> stream;
    OpenFile(FileSystem& fs, const String& path) : stream(fs.openRead(path.c_str())) {}
    ~OpenFile()
    {
        if (stream)
            stream->close();
    }
};

// The image's own failure does not say which file it was: the log does.
std::unique_ptr<Image> decode(FileSystem& fs, const String& path)
{
    // Opened outside the try block, so a file that fails to open is not logged as one that does
    // not decode.
    OpenFile file(fs, path);
    try
    {
        return Image::load(*file.stream);
    }
    catch (const IOException&)
    {
        logPrintf("ERROR: %s does not decode as an image\n", path.c_str());
        throw;
    }
}

// Formats an RGBA picture can be converted to before upload.
bool imageCanBecome(int32_t format)
{
    // A format without an entry in the table gives null and counts as not convertible.
    const PixelFormatInfo* info = pixelFormatInfo(format);
    return info && !info->compressed && format != FormatDepth16;
}

} // namespace

void TextureLoader::load(Texture2D* texture, const char* basePath, const TextureParams& params)
{
    // A page decoded ahead is only uploaded here.
    if (PagePrefetch* ahead = PagePrefetch::installed())
    {
        // A page without an image means there is nothing to upload yet, and the search through the
        // files goes on. A prefetched page brings its translucency along, so its pixels are not
        // scanned again here.
        PagePrefetch::Page page = ahead->take(basePath);
        if (page.image)
            return uploadImage(texture, basePath, *page.image, page.translucent, params);
    }
    const String base(basePath);
    const String pvr = format("%s.pvr", basePath);
    if (m_fileSystem->exists(pvr.c_str()))
        return loadPvr(texture, basePath, pvr, params);
    if (m_fileSystem->exists(format("%s.dds", basePath).c_str()))
        return; // recognised, not read: the texture stays empty

    String colour, alpha;
    bool haveColour = false, haveAlpha = false;
    // Each path is assigned inside its test, and once the flag is set the test is skipped, so the
    // string keeps the path that was found. With hero.png and heroAlpha.jpg the alpha image is
    // found in the first round and the colour image in the second.
    for (const char* ext : kImageExtensions)
    {
        if (!haveColour && m_fileSystem->exists((colour = format("%s%s", basePath, ext)).c_str()))
            haveColour = true;
        if (!haveAlpha && m_fileSystem->exists((alpha = format("%sAlpha%s", basePath, ext)).c_str()))
            haveAlpha = true;
    }
    if (!haveColour && !haveAlpha)
        throw IOException(format("texture %s not found!", basePath));
    loadImages(texture, basePath, haveColour ? &colour : nullptr, haveAlpha ? &alpha : nullptr, params);
}

void TextureLoader::loadImages(Texture2D* texture, const char* basePath, const String* colourPath,
                               const String* alphaPath, const TextureParams& params)
{
    std::unique_ptr<Image> image;
    if (colourPath)
        image = decode(*m_fileSystem, *colourPath);
    bool alpha = false;
    if (alphaPath)
    {
        std::unique_ptr<Image> mask = decode(*m_fileSystem, *alphaPath);
        // An alpha file on its own gets a new picture of its size to carry it. Next to a colour
        // image the sizes must be equal, as no scaling takes place: a 128 x 128 mask for a 256 x
        // 256 picture throws.
        if (!image)
            image = std::make_unique<Image>(mask->width, mask->height);
        else if (mask->width != image->width || mask->height != image->height)
            throw IOException(format("texture %s: alpha image %s is %u x %u, the colour image %u x %u",
                                     basePath, alphaPath->c_str(), mask->width, mask->height, image->width,
                                     image->height));
        image->copyAlphaFrom(*mask);
        alpha = true;
    }
    else
    {
        // Without a mask the pixels themselves decide: a single translucent one is enough to
        // choose the format with alpha.
        alpha = image->hasTranslucentPixel();
    }
    uploadImage(texture, basePath, *image, alpha, params);
}

void TextureLoader::uploadImage(Texture2D* texture, const char* basePath, Image& image, bool alpha,
                                const TextureParams& params)
{
    // A format given in params overrides this choice, even if it drops the alpha.
    int32_t chosen = alpha ? FormatR8G8B8A8 : FormatR8G8B8X8;
    if (params.format != FormatLoaderChoice)
        chosen = int32_t(params.format);
    // The device may answer with a format other than the one chosen, so the check and the
    // conversion go by its answer.
    const int32_t upload = RenderDevice::uploadFormat(chosen);
    if (!imageCanBecome(upload))
        throw IOException(
            format("texture %s: an image cannot be converted to pixel format %d", basePath, chosen));
    // In place: every target format takes at most the 4 bytes of the source.
    if (upload != FormatR8G8B8A8)
        PixelConverter(FormatR8G8B8A8, upload).convert(image.pixels.count, image.bytes(), image.bytes());

    // Pictures go up as a single level with linear filtering; params.filter applies to PVR files
    // only.
    const void* levels[1] = {image.bytes()};
    texture->upload(basePath, int32_t(image.width), int32_t(image.height), 1, upload, FilterLinear, levels);
}

void TextureLoader::loadPvr(Texture2D* texture, const char* basePath, const String& path,
                            const TextureParams& params)
{
    OpenFile file(*m_fileSystem, path);
    TextureReaderPVR reader(*file.stream);
    reader.check();

    const int32_t fileFormat = reader.format();
    const int32_t wanted = params.format != FormatLoaderChoice ? int32_t(params.format) : fileFormat;
    const int32_t upload = RenderDevice::uploadFormat(wanted);
    const PixelFormatInfo* from = pixelFormatInfo(fileFormat);
    const PixelFormatInfo* to = pixelFormatInfo(upload);
    // Data already in the upload format passes as it is, compressed or not. A change of format
    // needs both sides uncompressed and a target other than 16-bit depth.
    if (!to || (upload != fileFormat && (from->compressed || to->compressed || upload == FormatDepth16)))
        throw IOException(
            format("texture %s: cannot convert pixel format %s to %d", path.c_str(), from->name, wanted));

    // One buffer for all levels of face 0; level i starts where i - 1 ends.
    const int32_t w = reader.width(), h = reader.height(), mips = reader.mipCount();
    // Sizes are counted in the upload format, because the converter's output is what gets stored.
    // Each level halves both sides but stops at 1: 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1, which
    // at 4 bytes a pixel makes 64 + 16 + 8 + 4 = 92 bytes.
    int64_t total = 0;
    for (int32_t i = 0; i < mips; ++i)
        total += levelSize(std::max(1, w >> i), std::max(1, h >> i), upload);
    std::vector<uint8_t> pixels(static_cast<size_t>(total));
    // The table points into pixels, so the vector must not be resized from here until the upload
    // is done.
    LevelTable table;
    int64_t offset = 0;
    for (int32_t i = 0; i < mips; ++i)
    {
        table.levels[0][i] = pixels.data() + offset;
        offset += levelSize(std::max(1, w >> i), std::max(1, h >> i), upload);
    }
    PixelConverter converter(fileFormat, upload);
    reader.read(table, converter);
    texture->upload(basePath, w, h, mips, upload, int32_t(params.filter), table.levels[0]);
}

} // namespace xt
