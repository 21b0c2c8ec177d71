/*
 * Builds the game's ZAG picture archives in memory and checks archives already on disk against the
 * same list of picture specs. GenerateArchive paints each spec onto a blank canvas, packs it in
 * the spec's pixel format and hands over the finished bytes as one data file. CheckArchive walks
 * the entry headers of an existing file, then holds each spec against the entry of its name. It
 * compares sizes and whether the data suffices for the picture, not the pixels, so an archive with
 * different artwork still passes.
 */
#include "tools/mkdata/archive_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/graphics/lzss.h"
#include "platform/win32_file.h"
#include "tools/mkdata/bytes.h"
#include "tools/mkdata/gothic_text.h"

namespace mkdata {
namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kEntryHeaderSize = 32;
// Indexed by the low two bits of the format: formats 4 to 7 are the LZSS-packed forms of 0 to 3
// and expand to the same pixel sizes.
constexpr uint32_t kBytesPerPixel[4] = {2, 4, 8, 16};

struct FoundEntry {
  uint32_t width;
  uint32_t height;
  uint32_t format;
  // The size as the entry's header states it, which may run past the end of the file; `available`
  // is the same size cut to what is there.
  uint32_t storedField;
  size_t offset;     // of the stored data in the file
  size_t available;  // stored bytes that lie inside the file
};

}  // namespace

// Clipped at the picture's right and bottom edges, so a rectangle may reach past them.
void FillRect(zagwriter::Picture* picture, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
              const uint8_t bgra[4]) {
  for (uint32_t row = y; row < y + h && row < picture->height; ++row)
    for (uint32_t col = x; col < x + w && col < picture->width; ++col)
      std::memcpy(&picture->bgra[4 * (static_cast<size_t>(row) * picture->width + col)], bgra, 4);
}

ArchivePicture CoveringPicture(const std::string& name, const std::vector<SheetRect>& rects,
                               uint32_t format, std::function<void(zagwriter::Picture*)> paint) {
  auto powerOfTwo = [](int32_t n) {
    uint32_t p = 1;
    while (p < static_cast<uint32_t>(n)) p *= 2;
    return p;
  };
  // Starting at 1 keeps both sides at least 1 even without rects. Rects reaching right 100 and
  // bottom 64 give a 128x64 picture, as an exact power of two stays as it is.
  int32_t right = 1, bottom = 1;
  for (const SheetRect& r : rects) {
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  return {name, powerOfTwo(right), powerOfTwo(bottom), format, std::move(paint)};
}

bool GenerateArchive(const std::string& file, const std::vector<ArchivePicture>& pictures,
                     std::vector<DataFile>* files, std::string* error) {
  zagwriter::Archive archive;
  for (const ArchivePicture& spec : pictures) {
    zagwriter::Picture picture;
    picture.width = spec.width;
    picture.height = spec.height;
    picture.bgra.assign(static_cast<size_t>(spec.width) * spec.height * 4, 0);
    spec.paint(&picture);
    if (GothicTextFailed()) {
      *error = file + ": entry \"" + spec.name +
               "\" needs a Japanese font and none is installed (see the README's set-up)";
      return false;
    }
    if (!archive.AddPicture(spec.name, picture, spec.format)) {
      *error = file + ": entry \"" + spec.name + "\" does not pack";
      return false;
    }
  }
  // Reached only when every picture was packed, so a failure leaves `files` without a partial
  // archive.
  files->push_back({file, archive.Bytes()});
  return true;
}

// An archive on disk, read a piece at a time: a check needs the entry headers and the packed
// entries' data, not the raw pictures' bytes.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : file_(PlatformFopen(path.c_str(), "rb")) {
    if (file_ != nullptr) length_ = PlatformFileLength(file_);
  }
  ~ArchiveFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  // The destructor closes the handle, so a copy would close it a second time.
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // A negative length must be refused here, because length() would turn it into a huge unsigned
  // size.
  bool open() const { return file_ != nullptr && length_ >= 0; }
  size_t length() const { return static_cast<size_t>(length_); }
  // The bytes at offset, all of them or false.
  bool Read(size_t offset, size_t count, uint8_t* out) {
    return offset + count <= length() &&
           std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, count, file_) == count;
  }

 private:
  std::FILE* file_;
  int64_t length_ = -1;
};

void CheckArchive(const std::string& folder, const std::string& file,
                  const std::vector<ArchivePicture>& pictures, Problems* problems) {
  ArchiveFile archive(JoinPath(folder, file));
  if (!archive.open()) {
    problems->push_back(file + ": missing");
    return;
  }
  uint8_t magic[kHeaderSize];
  // Four bytes are compared, so the zero after "ZAG" counts too; the header's other four are not
  // looked at.
  if (!archive.Read(0, kHeaderSize, magic) || std::memcmp(magic, "ZAG", 4) != 0) {
    problems->push_back(file + ": not a ZAG archive");
    return;
  }

  // The first entry of each name counts, as for the game's reader.
  std::map<std::string, FoundEntry> found;
  // Each header is followed directly by its data: an entry at 8 storing 100 bytes has its data at
  // 40 and the next header at 140.
  for (size_t at = kHeaderSize; at + kEntryHeaderSize <= archive.length();) {
    uint8_t h[kEntryHeaderSize];
    if (!archive.Read(at, kEntryHeaderSize, h)) break;
    // A name may fill all 16 bytes with no terminating zero.
    const std::string name(reinterpret_cast<const char*>(h),
                           strnlen(reinterpret_cast<const char*>(h), 16));
    FoundEntry entry{GetU32(h + 16), GetU32(h + 20),        GetU32(h + 24),
                     GetU32(h + 28), at + kEntryHeaderSize, 0};
    const size_t left = archive.length() - entry.offset;
    entry.available = entry.storedField < left ? entry.storedField : left;
    found.emplace(name, entry);
    // A cut-off entry is recorded before the walk stops, so it is judged by its data below and not
    // reported as missing.
    if (entry.storedField > left) break;
    at = entry.offset + entry.storedField;
  }

  for (const ArchivePicture& spec : pictures) {
    const std::string where = file + ": entry \"" + spec.name + "\"";
    const auto it = found.find(spec.name);
    if (it == found.end()) {
      problems->push_back(where + " missing");
      continue;
    }
    const FoundEntry& e = it->second;
    if (e.width != spec.width || e.height != spec.height) {
      problems->push_back(where + " is " + std::to_string(e.width) + "x" +
                          std::to_string(e.height) + ", not " + std::to_string(spec.width) + "x" +
                          std::to_string(spec.height));
      continue;
    }
    if (e.format > 7) {
      problems->push_back(where + " has an unknown pixel format " + std::to_string(e.format));
      continue;
    }
    // For example, a 64x32 entry of format 5 takes 4 bytes a pixel, 8192 in all.
    const uint64_t expanded = uint64_t{e.width} * e.height * kBytesPerPixel[e.format & 3];
    bool whole;
    if (e.format >= 4) {
      std::vector<uint8_t> stored(e.available);
      std::vector<uint8_t> out(expanded);
      uint8_t* destination = out.data();
      whole = expanded > 0 && expanded <= UINT32_MAX &&
              archive.Read(e.offset, e.available, stored.data()) &&
              VornLzss::Decode(stored.data(), static_cast<uint32_t>(e.available), &destination,
                               static_cast<uint32_t>(expanded), nullptr) == 1;
    } else {
      // The game reads a raw entry's expanded size whatever its size field says.
      whole = expanded > 0 && e.storedField >= expanded && e.available >= expanded;
    }
    if (!whole) problems->push_back(where + " too small for its picture");
  }
}

}  // namespace mkdata
