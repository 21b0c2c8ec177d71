// The RIFF WAVE reader the sound effects load through.
#pragma once

#include <cstdint>

#include "platform/dsound.h"

// Reads a RIFF WAVE file: 0 with the format (18 + extra bytes; cbSize = extra) and the sample
// data, both allocated with malloc for the caller to free; 1 on any error, with all four
// outputs zero and nothing left allocated. Chunk sizes are checked against the file.
int32_t ReadWaveFile(const char* path, WAVEFORMATEX** format, uint32_t* formatSize, uint8_t** data,
                     uint32_t* dataSize);
