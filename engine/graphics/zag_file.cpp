// The archive reader over files named by the engine's paths (kept apart from the stream
// reader so that the stream reader builds without the platform).
#include "engine/graphics/zag.h"
#include "platform/win32_file.h"

namespace vorn_zag {

uint32_t ReadEntry(const char* archivePath, const char* name, uint32_t* width, uint32_t* height,
                   uint8_t** data, uint32_t* format, VornProgressCallback callback) {
  if (archivePath == nullptr) return 0;
  std::FILE* f = PlatformFopen(archivePath, "rb");
  if (f == nullptr) return 0;
  uint32_t size = ReadEntry(f, name, width, height, data, format, callback);
  std::fclose(f);
  return size;
}

}  // namespace vorn_zag
