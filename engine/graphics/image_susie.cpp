/*
 * Loads a picture file through whichever plug-in in a folder can decode it. LoadSusie reads the
 * whole file into memory, then opens the plug-ins in turn, asks whether they support the data and
 * hands the bytes to GetPicture, which has the plug-in decode them and passes the resulting DIB to
 * the ReadDib method for its bit depth. Both return null on success or a message in a static
 * buffer that a later load can overwrite. The buffers are shared between images, so loads must not
 * run at the same time.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/image.h"
#include "engine/graphics/image_plugin.h"
#include "platform/win32_file.h"
#include "platform/win32_module.h"

namespace {

// LoadSusie copies GetPicture's message into its own buffer, and strncpy must not be given
// overlapping strings, hence two buffers.
char g_susieError[256];
char g_pictureError[256];

// Cuts the text to 255 bytes; the explicit terminator is needed because strncpy adds none when the
// text fills the space.
const char* SetText(char (&buffer)[256], const char* text) {
  std::strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

inline void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

constexpr uint32_t kMinimumFileSize = 2048;

// An export looked up by name, as the function type the plug-in interface gives it.
template <class Function>
Function Export(HMODULE module, const char* name) {
  // A missing export comes back as null, so callers test the result before calling it.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

const char* VornImage::GetPicture(HMODULE module, const uint8_t* bytes, uint32_t count,
                                  VornProgressCallback callback) {
  auto getPicture = Export<VornSpiGetPicture>(module, "GetPicture");
  Progress(callback);
  HLOCAL infoHandle = nullptr;
  HLOCAL bitsHandle = nullptr;
  if (getPicture == nullptr ||
      getPicture(reinterpret_cast<LPCSTR>(bytes), static_cast<LONG_PTR>(count), 1, &infoHandle,
                 &bitsHandle, nullptr, 0) != 0) {
    // A plug-in that fails may already have set one of the handles.
    if (infoHandle) LocalFree(infoHandle);
    if (bitsHandle) LocalFree(bitsHandle);
    return SetText(g_pictureError, "画像情報の取得に失敗");
  }
  Progress(callback);
  auto* info = static_cast<const BITMAPINFO*>(LocalLock(infoHandle));
  auto* rows = static_cast<const uint8_t*>(LocalLock(bitsHandle));

  const char* error = nullptr;
  // The size test comes before the first read of a header field.
  if (info == nullptr || rows == nullptr || LocalSize(infoHandle) < sizeof(BITMAPINFOHEADER)) {
    error = "画像取得に失敗";
  } else if (info->bmiHeader.biCompression != 0) {
    error = "圧縮BMPは読めません";
  } else {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Widened first, because negating a biHeight of -2147483648 would overflow 32 bits.
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    // DIB rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    const uint64_t stride =
        (static_cast<uint64_t>(h.biWidth > 0 ? h.biWidth : 0) * h.biBitCount + 31) / 32 * 4;
    uint64_t paletteEntries = 0;
    if (h.biBitCount >= 2 && h.biBitCount <= 8) {
      paletteEntries = uint64_t{1} << h.biBitCount;
      // A biClrUsed of 0 means a full palette; 16 at 8 bits means 16 entries, or 64 bytes after
      // the header.
      if (h.biClrUsed != 0 && h.biClrUsed < paletteEntries) paletteEntries = h.biClrUsed;
    }
    const uint64_t paletteBytes = 4 * paletteEntries;
    // The plug-in's blocks must hold what the header claims.
    bool fits = LocalSize(bitsHandle) >= stride * static_cast<uint64_t>(height) &&
                LocalSize(infoHandle) >= sizeof(BITMAPINFOHEADER) + paletteBytes;
    uint32_t ok = 0;
    if (fits) {
      switch (h.biBitCount) {
        case 1: ok = ReadDib1(info, rows, nullptr); break;
        case 2: ok = ReadDib2(info, rows, nullptr); break;
        case 4: ok = ReadDib4(info, rows, nullptr); break;
        case 8: ok = ReadDib8(info, rows, nullptr); break;
        case 16: ok = ReadDib16(info, rows, nullptr); break;
        case 24: ok = ReadDib24(info, rows, nullptr); break;
        case 32: ok = ReadDib32(info, rows, nullptr); break;
        default: break;
      }
    }
    if (!ok) error = "画像取得に失敗";
  }
  Progress(callback);
  LocalUnlock(infoHandle);
  LocalUnlock(bitsHandle);
  LocalFree(infoHandle);
  LocalFree(bitsHandle);
  return error ? SetText(g_pictureError, error) : nullptr;
}

const char* VornImage::LoadSusie(const char* path, const char* folder,
                                 VornProgressCallback callback) {
  std::FILE* file = path ? PlatformFopen(path, "rb") : nullptr;
  if (file == nullptr) return SetText(g_susieError, "ファイルが開けません");
  Progress(callback);
  int64_t length = PlatformFileLength(file);
  // IsSupported is promised at least 2,048 bytes at head.
  if (length < static_cast<int64_t>(kMinimumFileSize)) {
    std::fclose(file);
    return SetText(g_susieError, "画像が小さすぎます");
  }
  // Keeps the length within a 32-bit LONG_PTR and the uint32_t count that GetPicture takes.
  if (length > 0x7FFFFFFF) {
    std::fclose(file);
    return SetText(g_susieError, "メモリ確保に失敗");
  }
  uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
  if (bytes == nullptr) {
    std::fclose(file);
    return SetText(g_susieError, "メモリ確保に失敗");
  }
  size_t got = std::fread(bytes, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<size_t>(length)) {
    std::free(bytes);
    return SetText(g_susieError, "ファイルが開けません");
  }
  Progress(callback);

  const std::string dir = folder ? folder : ".";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\*.SPI").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    std::free(bytes);
    return SetText(g_susieError, "SUSIE-Pluginが見つかりません");
  }
  // The answer if no plug-in accepts the file; a failed decode replaces it below, and the search
  // goes on with the next plug-in.
  SetText(g_susieError, "該当するSPIが見つかりませんでした");
  bool done = false;
  do {
    HMODULE module = LoadLibraryA((dir + "\\" + found.cFileName).c_str());
    if (module != nullptr) {
      auto isSupported = Export<VornSpiIsSupported>(module, "IsSupported");
      if (isSupported != nullptr && isSupported(path, bytes) != 0) {
        const char* error = GetPicture(module, bytes, static_cast<uint32_t>(length), nullptr);
        if (error == nullptr)
          done = true;
        else
          SetText(g_susieError, error);
      }
      // The picture is copied out, so no plug-in stays loaded.
      FreeLibrary(module);
    }
    Progress(callback);
  } while (!done && FindNextFileA(find, &found));
  FindClose(find);
  std::free(bytes);
  return done ? nullptr : g_susieError;
}
