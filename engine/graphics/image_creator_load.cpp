// The image loading the surface and texture creators start with.
#include "engine/core/app.h"
#include "engine/graphics/image.h"

namespace vorn_image {

VornImage* LoadForCreator(const char* errorLine,
                          const std::function<const char*(VornImage*)>& load) {
  VornApp::SetCurrentDirectoryToExe();
  VornImage* image = VornImage::Create();
  if (!image) {
    VornApp::Log(errorLine, "メモリ確保に失敗");
    return nullptr;
  }
  if (const char* error = load(image)) {
    VornApp::Log(errorLine, error);
    image->Release();
    return nullptr;
  }
  return image;
}

}  // namespace vorn_image
