// Loose BMP pictures of the data folder: 24-bit, bottom-up rows padded to four bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/zag/zag_writer.h"

namespace mkdata {

// The picture as a 24-bit BMP file (alpha dropped).
std::vector<uint8_t> EncodeBmp24(const zagwriter::Picture& picture);

// Checks that the folder's file is an uncompressed 16-, 24- or 32-bit BMP of width x height
// (bottom-up or top-down) holding all its rows.
void CheckBmp(const std::string& folder, const std::string& name, uint32_t width, uint32_t height,
              Problems* problems);

}  // namespace mkdata
