#pragma once
// Fills a texture from the first file found for a base path: B.pvr; else
// B.dds, which leaves the texture empty; else the first of B.jpg, B.png,
// B.tga, B.bmp as colour and the first of B + "Alpha" + those as alpha.

#include "xt/base/FileSystem.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/TextureParams.h"

namespace xt
{

class Image;

class TextureLoader
{
  public:
    explicit TextureLoader(FileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    // Throws IOException "texture <B> not found!" when no file of any kind
    // exists, the image's "unable to load image: " (the file is logged) for
    // a picture that does not decode, and an IOException naming the file for
    // a PVR file the level table cannot take, an alpha image of another size
    // or a format the pixels cannot be converted to. The texture is
    // untouched then.
    void load(Texture2D* texture, const char* basePath, const TextureParams& params);

  private:
    void loadPvr(Texture2D* texture, const char* basePath, const String& path, const TextureParams& params);
    void loadImages(Texture2D* texture, const char* basePath, const String* colourPath,
                    const String* alphaPath, const TextureParams& params);
    // An RGBA picture converted to the upload format (in place) and uploaded.
    void uploadImage(Texture2D* texture, const char* basePath, Image& image, bool alpha,
                     const TextureParams& params);

    FileSystem* m_fileSystem;
};

} // namespace xt
