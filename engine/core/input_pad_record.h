// Recordings of the pads (internal to VornInput): one per pad, up to 256 pages of frames of the
// four result words (trigger, release, hold, repeat).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/input.h"
#include "engine/core/input_state.h"

struct VornPadRecording {
  uint32_t play[VornInput::kMaxRecordPages];
  uint32_t record[VornInput::kMaxRecordPages];
  uint32_t position;
  uint32_t framesPerPage;
  uint32_t pageCount;
  std::unique_ptr<uint32_t[]> page[VornInput::kMaxRecordPages];  // framesPerPage x 4 words
};

namespace vorn_input {

constexpr uint32_t kPadFrameWords = 4;

VornPadRecording& Recording(uint32_t pad);

// Stores the record's four result words into every recording page and then, when a page plays,
// replaces them with that page's frame; the position advances once when any page was served.
void ServeRecording(uint32_t pad, VornJoystickRecord& record);

// Frees every page of every pad and clears the recordings.
void ReleaseRecordings();

}  // namespace vorn_input
