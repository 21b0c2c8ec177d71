// The image loading the surface and texture creators start with, from archives and from
// picture files.
#include "engine/core/app.h"
#include "engine/graphics/image.h"
#include "platform/d3dx8.h"

namespace vorn_image {

VornImage* LoadForCreator(const char* errorLine,
                          const std::function<const char*(VornImage*)>& load) {
  // Done before load runs, so that relative paths are resolved from the program's folder.
  VornApp::SetCurrentDirectoryToExe();
  VornImage* image = VornImage::Create();
  if (!image) {
    VornApp::Log(errorLine, "メモリ確保に失敗");
    return nullptr;
  }
  if (const char* error = load(image)) {
    VornApp::Log(errorLine, error);
    // The image holds the one reference from Create: dropped here on failure, passed to the caller
    // on success.
    image->Release();
    return nullptr;
  }
  return image;
}

PictureFile LoadPictureFile(const char* fileName, DWORD filter, D3DCOLOR colourKey,
                            const std::function<IDirect3DSurface8*(UINT, UINT)>& target) {
  VornApp::SetCurrentDirectoryToExe();
  D3DXIMAGE_INFO info{};
  // A null module means the running program itself. The flag is kept so that the pixels below come
  // from the same source as the size.
  const bool resource = SUCCEEDED(D3DXGetImageInfoFromResourceA(nullptr, fileName, &info));
  if (!resource && FAILED(D3DXGetImageInfoFromFileA(fileName, &info)))
    return PictureFile::kNotFound;
  // The surface is only borrowed and is not released here, even when loading fails.
  IDirect3DSurface8* surface = target(info.Width, info.Height);
  if (!surface) return PictureFile::kNoSurface;
  // The null rectangles mean the whole surface and the whole picture.
  const HRESULT loaded =
      resource ? D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr, fileName, nullptr,
                                              filter, colourKey, nullptr)
               : D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, fileName, nullptr, filter,
                                          colourKey, nullptr);
  return SUCCEEDED(loaded) ? PictureFile::kLoaded : PictureFile::kNotLoaded;
}

}  // namespace vorn_image
