// VornInput pad recordings and the "PAD" file: a 12-byte header ("PAD\0", u32 page count, u32
// frames per page), then every page in order, 16 bytes a frame (trigger, release, hold, repeat),
// all little-endian.
#include "engine/core/input_pad_record.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/app.h"
#include "platform/win32.h"

namespace vorn_input {
namespace {

// Keeps pages of result words for each pad, fills them from live input, plays them back and moves
// them to and from disk. InitializeRecord or LoadRecord has to create the pages first, since the
// start and stop calls ignore a page at or past pageCount. ServeRecording then handles one frame
// per call during the pad refresh. All pages of a pad share one position, so pages that record and
// play together stay on the same frame.
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kFrameBytes = kPadFrameWords * 4;
// The array holds four bytes with its terminator, which is why the save and load code copies and
// compares 4.
const char kMagic[] = "PAD";

VornPadRecording g_recordings[VornInput::kMaxJoysticks];

VornPadRecording* Find(uint32_t pad) {
  return pad < VornInput::kMaxJoysticks ? &g_recordings[pad] : nullptr;
}

// The recording and the page when both exist.
VornPadRecording* FindPage(uint32_t pad, uint32_t page) {
  VornPadRecording* r = Find(pad);
  return r && page < r->pageCount ? r : nullptr;
}

void FreePages(VornPadRecording& r) {
  // Walks the whole array and not just pageCount entries, because InitializeRecord calls this
  // after a failed allocation, while pageCount is still 0.
  for (auto& page : r.page) page.reset();
  r.pageCount = 0;
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would reach the sign bit. The bytes 04 03 02 01 give 0x01020304.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

VornPadRecording& Recording(uint32_t pad) {
  return g_recordings[pad < VornInput::kMaxJoysticks ? pad : 0];
}

void ServeRecording(uint32_t pad, VornJoystickRecord& record) {
  VornPadRecording* r = Find(pad);
  // Once the position reaches framesPerPage nothing is stored or replaced, and the live words pass
  // through until a rewind.
  if (!r || r->pageCount == 0 || r->position >= r->framesPerPage) return;
  uint32_t* words[kPadFrameWords] = {&record.padTrigger, &record.padRelease, &record.padHold,
                                     &record.padRepeat};
  bool served = false;
  // Recording pages take the words the devices gave; a playing page then replaces them.
  for (uint32_t p = 0; p < r->pageCount; ++p) {
    if (!r->record[p]) continue;
    uint32_t* frame = &r->page[p][size_t{r->position} * kPadFrameWords];
    for (uint32_t w = 0; w < kPadFrameWords; ++w) frame[w] = *words[w];
    served = true;
  }
  for (uint32_t p = 0; p < r->pageCount; ++p) {
    // A page marked for both counts as recording. When several pages play, each overwrites the
    // words in turn, so the highest-numbered one decides the result.
    if (!r->play[p] || r->record[p]) continue;
    const uint32_t* frame = &r->page[p][size_t{r->position} * kPadFrameWords];
    for (uint32_t w = 0; w < kPadFrameWords; ++w) *words[w] = frame[w];
    served = true;
  }
  if (served) ++r->position;
}

void ReleaseRecordings() {
  for (VornPadRecording& r : g_recordings) r = VornPadRecording{};
}

}  // namespace vorn_input

using vorn_input::FindPage;

void VornInput::InitializeRecord(uint32_t pad, uint32_t pages, uint32_t frames) {
  VornPadRecording* r = vorn_input::Find(pad);
  if (!r) return;
  vorn_input::FreePages(*r);
  r->position = 0;
  r->framesPerPage = frames;
  const uint32_t count = pages < kMaxRecordPages ? pages : kMaxRecordPages;
  for (uint32_t p = 0; p < count; ++p) {
    // The trailing parentheses zero the page, so frames never recorded play back as no buttons.
    r->page[p].reset(new (std::nothrow) uint32_t[size_t{frames} * vorn_input::kPadFrameWords]());
    if (!r->page[p]) {
      vorn_input::FreePages(*r);
      return;
    }
    r->record[p] = 0;
  }
  // Set last, so the page count covers only pages that were all allocated; a failure midway leaves
  // the pad with none.
  r->pageCount = count;
}

namespace {

// Puts an existing page into recording or playing (clearing the other), rewinding the shared
// position when asked.
void StartPage(uint32_t pad, uint32_t page, bool record, int32_t rewind) {
  VornPadRecording* r = FindPage(pad, page);
  if (!r) return;
  r->record[page] = record ? 1 : 0;
  r->play[page] = record ? 0 : 1;
  // The position belongs to the pad, so a rewind also moves its other running pages back to frame
  // 0. Without it, the page starts at the frame the others have reached.
  if (rewind) r->position = 0;
}

}  // namespace

void VornInput::StartRecord(uint32_t pad, uint32_t page, int32_t rewind) {
  StartPage(pad, page, true, rewind);
}

void VornInput::StopRecord(uint32_t pad, uint32_t page) {
  if (VornPadRecording* r = FindPage(pad, page)) r->record[page] = 0;
}

void VornInput::StartPlay(uint32_t pad, uint32_t page, int32_t rewind) {
  StartPage(pad, page, false, rewind);
}

void VornInput::StopPlay(uint32_t pad, uint32_t page) {
  if (VornPadRecording* r = FindPage(pad, page)) r->play[page] = 0;
}

uint32_t VornInput::SaveRecord(uint32_t pad, const char* path) {
  VornPadRecording* r = vorn_input::Find(pad);
  if (!r || !path) return 0;
  VornApp::SetCurrentDirectoryToExe();
  const size_t pageWords = size_t{r->framesPerPage} * vorn_input::kPadFrameWords;
  std::vector<uint8_t> bytes(vorn_input::kHeaderBytes + size_t{r->pageCount} * pageWords * 4);
  std::memcpy(bytes.data(), vorn_input::kMagic, 4);
  vorn_input::PutU32(&bytes[4], r->pageCount);
  vorn_input::PutU32(&bytes[8], r->framesPerPage);
  uint8_t* out = bytes.data() + vorn_input::kHeaderBytes;
  for (uint32_t p = 0; p < r->pageCount; ++p)
    for (size_t i = 0; i < pageWords; ++i, out += 4) vorn_input::PutU32(out, r->page[p][i]);
  FILE* f = PlatformFopen(path, "wb");
  if (!f) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close is checked as well, since buffered bytes may reach the disk only then and a full
  // disk can show up there.
  return std::fclose(f) == 0 && written ? 1 : 0;
}

uint32_t VornInput::LoadRecord(uint32_t pad, const char* path) {
  if (!vorn_input::Find(pad) || !path) return 0;
  VornApp::SetCurrentDirectoryToExe();
  FILE* f = PlatformFopen(path, "rb");
  if (!f) return 0;
  const int64_t length = PlatformFileLength(f);
  uint8_t header[vorn_input::kHeaderBytes];
  // The length is a signed 64-bit value, so a negative one fails here before it is used in the
  // unsigned subtraction below.
  bool ok = length >= vorn_input::kHeaderBytes &&
            std::fread(header, 1, sizeof(header), f) == sizeof(header) &&
            std::memcmp(header, vorn_input::kMagic, 4) == 0;
  const uint32_t pages = ok ? vorn_input::GetU32(&header[4]) : 0;
  const uint32_t frames = ok ? vorn_input::GetU32(&header[8]) : 0;
  // The sizes must describe exactly the bytes that follow; 64-bit arithmetic cannot overflow
  // with at most 256 pages of 2^32 frames.
  ok = ok && pages >= 1 && pages <= kMaxRecordPages &&
       uint64_t{pages} * frames * vorn_input::kFrameBytes ==
           static_cast<uint64_t>(length) - vorn_input::kHeaderBytes;
  std::vector<uint8_t> body;
  if (ok) {
    body.resize(static_cast<size_t>(length) - vorn_input::kHeaderBytes);
    ok = std::fread(body.data(), 1, body.size(), f) == body.size();
  }
  std::fclose(f);
  if (!ok) return 0;
  // The pad's old pages are dropped only here, after the whole file has been read, so a missing or
  // malformed file leaves them as they were.
  InitializeRecord(pad, pages, frames);
  VornPadRecording& r = vorn_input::Recording(pad);
  // A count that differs means the allocation failed; the pad then has no pages and the old ones
  // are gone.
  if (r.pageCount != pages) return 0;
  const size_t pageWords = size_t{frames} * vorn_input::kPadFrameWords;
  const uint8_t* in = body.data();
  for (uint32_t p = 0; p < pages; ++p)
    for (size_t i = 0; i < pageWords; ++i, in += 4) r.page[p][i] = vorn_input::GetU32(in);
  return 1;
}
