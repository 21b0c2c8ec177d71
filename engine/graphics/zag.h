// ZAG picture archives: "ZAG\0", 4 bytes not read, then entries of a 32-byte header
// (16-byte NUL-terminated lower-case name, u32 width, height, ZagPixelFormat, stored size,
// all little-endian) followed by the stored pixels, raw or LZSS-packed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/graphics/lzss.h"

// Low two bits: the pixel layout; bit 2: the data is LZSS-packed.
enum ZagPixelFormat : uint32_t {
  ZAG_A4R4G4B4 = 0,  // u16: alpha bits 0-3, red 4-7, green 8-11, blue 12-15
  ZAG_B8G8R8A8 = 1,  // bytes blue, green, red, alpha
  ZAG_B16G16R16A16 = 2,
  ZAG_B32G32R32A32F = 3,  // f32 channels 0.0-1.0
  ZAG_A4R4G4B4_LZSS = 4,
  ZAG_B8G8R8A8_LZSS = 5,
  ZAG_B16G16R16A16_LZSS = 6,
  ZAG_B32G32R32A32F_LZSS = 7,
};

namespace vorn_zag {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kEntryHeaderSize = 32;
constexpr uint32_t kNameSize = 16;
// The largest picture an archive may hold: 8192 x 8192 pixels. Bigger headers are damage;
// the cap keeps every size of the loader (up to 16 bytes a pixel) within 32 bits.
constexpr uint64_t kMaxPixels = 8192ull * 8192ull;
// A packed group of 17 bytes yields at most 144 bytes.
constexpr uint64_t kMaxExpansion = 9;

uint32_t BytesPerPixel(uint32_t format);  // 0 for a format above 7
bool IsCompressedFormat(uint32_t format);
// width x height x bytes a pixel, computed in 64 bits; 0 for a format above 7, a zero side
// or a picture above kMaxPixels.
uint32_t GetBufferSize(uint32_t width, uint32_t height, uint32_t format);

// Finds the first entry named name (compared byte-wise over at most 16 bytes; a name of 16
// bytes or more cannot be stored and is not found) and returns its expanded size, or 0 when
// the archive is unreadable, its magic is wrong, no entry has that name, the entry is
// damaged (raw data shorter than its pixels, packed data that cannot hold them, data past
// the end of the file) or, with data, its pixels cannot be read in full. With data null
// only the size is answered; else *data must hold the expanded size.
uint32_t ReadEntry(std::FILE* archive, const char* name, uint32_t* width, uint32_t* height,
                   uint8_t** data, uint32_t* format, VornProgressCallback callback);
uint32_t ReadEntry(const char* archivePath, const char* name, uint32_t* width, uint32_t* height,
                   uint8_t** data, uint32_t* format, VornProgressCallback callback);

// Reads and decodes the entry now (on any thread) and keeps it for the ReadEntry by path that
// next asks for it without a progress callback: its size pass is answered from memory and its
// data pass takes the kept pixels. A file that is not the one read then (another file at that
// path, or the same one written since) is read as usual. Start-up decodes its first pictures so
// while it waits anyway.
void Prefetch(const char* archivePath, const char* name);

}  // namespace vorn_zag
