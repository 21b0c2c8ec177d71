// A record of the engine calls a test compares exactly: surface copies and formatted text, with
// their arguments, in call order. Off unless a test starts it; a call then costs one check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn_record {

struct Call {
  std::string name;           // "VornSurface::Blit", "VornFont::DrawTextFormat"
  const void* object;         // the surface or font
  std::vector<int64_t> args;  // Blit: x, y, left, top, right, bottom; text: x, y, colour
  std::string text;           // the formatted text
};

void Start();  // clears the record and starts noting calls
void Stop();
bool On();
void Note(Call call);
// The calls noted since the last Take or Start.
std::vector<Call> Take();

}  // namespace vorn_record
