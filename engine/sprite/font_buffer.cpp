/*
 * Collects the text whose characters a font needs and reduces it to the distinct ones. Text
 * arrives through AddBuffer, which the built-in sets and both CreateFontBuffer functions use, and
 * which moves it to a new block. Compact strips the comments and passes the characters through the
 * shared list useChars back into the block. Compacting another buffer replaces that list, so read
 * it before then.
 */
#include "engine/sprite/font_buffer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/sjis.h"
#include "engine/sprite/font_sprite.h"
#include "platform/win32.h"
#include "platform/win32_file.h"

namespace {

// The list may hold every one of the 65,536 codes, so its count needs more than 16 bits.
uint16_t useChars[65536];
uint32_t useCharCount = 0;

uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

// The largest multiple of 4,096 not above bytes + 4,096.
size_t BlockSizeFor(uint64_t bytes) {
  // Rounding this way leaves a spare byte even for a full page: 4,095 gives 4,096, but 4,096 gives
  // 8,192.
  return static_cast<size_t>((bytes + 4096) & ~uint64_t{4095});
}

uint8_t* AllocateBlock(size_t bytes) {
  return static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
}

void FreeBlock(void* block) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// Copies text[0, n) into out without comments; returns the bytes written.
uint32_t StripComments(const uint8_t* text, uint32_t n, uint8_t* out) {
  uint32_t written = 0;
  uint32_t i = 0;
  while (i < n) {
    const uint8_t b = text[i];
    // A lead byte takes its partner along unexamined, so a pair is never split. At the last byte
    // this reads text[n] and may bring the output to n + 1 bytes, which is why both blocks need a
    // byte beyond n.
    if (VornText::IsLeadByte(b)) {
      out[written++] = b;
      out[written++] = text[i + 1];
      i += 2;
      continue;
    }
    const bool opens = b == '/' && i + 1 < n;
    if (opens && (text[i + 1] == '*' || text[i + 1] == '/')) {
      const bool block = text[i + 1] == '*';
      // Both opening characters are skipped first, so a slash right after the opening star does
      // not close the comment. The newline ending a line comment is dropped with it: ab, a line
      // comment, a newline and cd come out as abcd. An unclosed block comment drops the rest of
      // the text.
      i += 2;
      while (i < n) {
        if (VornText::IsLeadByte(text[i])) {
          i += 2;
        } else if (block && text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
          i += 2;
          break;
        } else if (!block && text[i] == '\n') {
          i += 1;
          break;
        } else {
          i += 1;
        }
      }
      continue;
    }
    out[written++] = b;
    i += 1;
  }
  return written;
}

}  // namespace

void VornFontBuffer::ClearUseCharList() {
  std::memset(useChars, 0, sizeof useChars);
  useCharCount = 0;
}

uint32_t VornFontBuffer::AddUseChar(uint16_t code) {
  for (uint32_t i = 0; i < useCharCount; ++i)
    if (useChars[i] == code) return i;
  // This needs no bound check: the loop above keeps the codes distinct, and a uint16_t has just as
  // many values as the array has places.
  useChars[useCharCount] = code;
  return useCharCount++;
}

uint32_t VornFontBuffer::GetUseCharString(uint8_t* out) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < useCharCount; ++i) {
    const uint16_t code = useChars[i];
    // Codes from VornFontBlockChar are either one byte or at least 0x8100, so the size tells them
    // apart: 0x82A0 gives the bytes 0x82 and 0xA0, 0x0041 just 0x41.
    if (code > 0xFF) out[n++] = static_cast<uint8_t>(code >> 8);
    out[n++] = static_cast<uint8_t>(code);
  }
  return n;
}

uint32_t VornFontBuffer::GetUseCharCount() { return useCharCount; }

VornFontBuffer::VornFontBuffer() {
  VornApp::Log("○ CreateFontBuffer  / ID [0x%08X] / ", Id(this));
  // Buffers go into VornFontSprite's list, so whoever walks it must expect objects of this class
  // too.
  VornFontSprite::List().InsertEnd(this);
}

VornFontBuffer::~VornFontBuffer() {
  length_ = 0;
  FreeBlock(block_);
  block_ = nullptr;
  VornApp::Log("● ReleaseFontBuffer  / ID [0x%08X]\n", Id(this));
  Unlink();
}

const uint8_t* VornFontBuffer::GetData(uint32_t index) {
  return index < length_ ? block_ + index : nullptr;
}

uint32_t VornFontBuffer::GetSize() { return length_; }

void VornFontBuffer::AddBuffer(const void* data, uint32_t n) {
  const uint64_t newLength = static_cast<uint64_t>(length_) + n;
  // 0xFFFFEFFF still gives a block of 0xFFFFF000 bytes; one more would give 0x100000000. The text
  // then stays unchanged, as it does when no block can be had.
  if (newLength > 0xFFFFEFFFu) return;  // the length and the block size stay 32-bit
  uint8_t* block = AllocateBlock(BlockSizeFor(newLength));
  if (!block) return;
  if (block_) std::memcpy(block, block_, length_);
  if (data) std::memcpy(block + length_, data, n);
  length_ = static_cast<uint32_t>(newLength);
  // The old block goes only after both copies, so data may point into this buffer's own text.
  FreeBlock(block_);
  block_ = block;
}

void VornFontBuffer::AddKanaSet() { AddBuffer(KanaSet(), kKanaSetSize); }
void VornFontBuffer::AddAlphabetSet() { AddBuffer(AlphabetSet(), kAlphabetSetSize); }
void VornFontBuffer::AddNumberSet() { AddBuffer(NumberSet(), kNumberSetSize); }
void VornFontBuffer::AddJisSet() { AddBuffer(JisSet(), kJisSetSize); }

void VornFontBuffer::Compact() {
  if (length_ == 0) return;
  uint8_t* scratch = AllocateBlock(BlockSizeFor(length_));
  // On this failure both the text and the used-character list stay as they were.
  if (!scratch) return;
  const uint32_t kept = StripComments(block_, length_, scratch);
  ClearUseCharList();
  for (uint32_t i = 0; i < kept;) {
    uint16_t code;
    i += VornFontBlockChar(scratch + i, &code);
    AddUseChar(code);
  }
  // The distinct characters take no more bytes than the text they came from, except that a
  // last lead byte brought its zero along: that byte still lies inside the block and stays
  // outside the text.
  const uint32_t written = GetUseCharString(block_);
  // Clearing the tail keeps the zero after the text that a last lead byte relies on.
  if (written < length_) {
    std::memset(block_ + written, 0, length_ - written);
    length_ = written;
  }
  FreeBlock(scratch);
}

VornFontBuffer* CreateFontBuffer(const char* fileName, VornProgressCallback callback) {
  auto* buffer = new VornFontBuffer();
  // Has to come before the open, which resolves a relative name against the current directory.
  VornApp::SetCurrentDirectoryToExe();
  Progress(callback);
  std::FILE* f = fileName ? PlatformFopen(fileName, "rt") : nullptr;
  if (!f) return buffer;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  uint8_t* block = size >= 0 && size < 0x7FFFE000L
                       ? AllocateBlock(BlockSizeFor(static_cast<uint64_t>(size)))
                       : nullptr;
  if (!block) {
    std::fclose(f);
    return buffer;
  }
  Progress(callback);
  const size_t got = std::fread(block, 1, static_cast<size_t>(size), f);
  // size counts the bytes on disk, got those left after CR LF became LF: a 10-byte file with two
  // such line ends gives 8. Bytes past got were never read.
  buffer->AddBuffer(block, static_cast<uint32_t>(strnlen(reinterpret_cast<char*>(block), got)));
  FreeBlock(block);
  std::fclose(f);
  return buffer;
}

VornFontBuffer* CreateFontBuffer(const char* text) {
  auto* buffer = new VornFontBuffer();
  buffer->AddBuffer(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
  return buffer;
}
