/*
 * Turns the frame in the bound framebuffer into a small JPEG file. writeThumbnail runs the chain:
 * read the pixels, flip and scale them onto a fixed canvas, encode, then write the file. It needs
 * a current GL context and the frame still in the framebuffer; an empty read-back or a failed
 * encoding stops it before the file is touched.
 */
#include "world/Thumbnail.h"

#include "sys/AtomicFile.h"

#include <GLES2/gl2.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Larger than any screen; keeps a bad size from asking for gigabytes.
constexpr int kMaxFrameSide = 16384;

// The encoder hands over its output in pieces, so each one is added to the string passed as
// context.
void appendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

} // namespace

std::vector<uint8_t> readFramePixels(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide)
        return {};
    // The read-back must see every draw call of the frame.
    glFinish();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and the buffer
    // size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return {};
    return pixels;
}

ThumbnailImage scaleImageToThumbnail(const uint8_t* rgbaBottomUp, int width, int height)
{
    ThumbnailImage out;
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    if (!rgbaBottomUp || width < 1 || height < 1)
        return out;

    double targetWidth = width;
    if (width > kThumbnailWidth || height > kThumbnailHeight)
    {
        const double r = double(width) / double(height);
        // A 1920 x 1080 frame gets s = 0.1875 and becomes 360 x 203, leaving 37 black rows. A 1080
        // x 1920 frame becomes 203 x 360, and the copy below keeps its top 240 rows.
        targetWidth = r > 1.0 ? kThumbnailWidth : r * kThumbnailWidth;
    }
    const double s = targetWidth / width;
    // A very flat or narrow picture could round to 0, which the resizer cannot use.
    const int sw = std::max(1, int(std::lround(width * s)));
    const int sh = std::max(1, int(std::lround(height * s)));

    // Upright and opaque: the read-back's rows come bottom first.
    std::vector<uint8_t> upright(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = rgbaBottomUp + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* dst = upright.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x)
        {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    std::vector<uint8_t> scaled;
    const uint8_t* picture = upright.data();
    if (sw != width || sh != height)
    {
        scaled.resize(size_t(sw) * size_t(sh) * 3);
        // The zero strides mean tightly packed rows. A failed resize gives the black canvas, not
        // an error.
        if (!stbir_resize_uint8(upright.data(), width, height, 0, scaled.data(), sw, sh, 0, 3))
            return out;
        picture = scaled.data();
    }
    const int rows = std::min(sh, out.height);
    const int cols = std::min(sw, out.width);
    for (int y = 0; y < rows; ++y)
        std::memcpy(out.rgb.data() + size_t(y) * size_t(out.width) * 3, picture + size_t(y) * size_t(sw) * 3,
                    size_t(cols) * 3);
    return out;
}

std::optional<std::string> encodeThumbnail(const ThumbnailImage& image, int quality)
{
    std::string jpeg;
    if (!stbi_write_jpg_to_func(appendBytes, &jpeg, image.width, image.height, 3, image.rgb.data(),
                                quality) ||
        jpeg.empty())
        return std::nullopt;
    return jpeg;
}

bool writeThumbnail(int width, int height, const std::string& path)
{
    const std::vector<uint8_t> frame = readFramePixels(width, height);
    if (frame.empty())
        return false;
    const std::optional<std::string> jpeg =
        encodeThumbnail(scaleImageToThumbnail(frame.data(), width, height));
    return jpeg && sys::writeFileAtomically(path, jpeg->data(), jpeg->size());
}
