// Build-time generator of the font buffer's JIS X 0208 set: writes a C++ source that defines
// kVornFontJisSet, every two-byte code from 0x814F to 0xEA9E that the strict "SHIFT_JIS"
// converter accepts, high byte first, in ascending order. A lenient code page would add
// vendor extensions that are not part of the standard.
#include <iconv.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
  std::vector<unsigned char> bytes;
  for (unsigned code = 0x814F; code <= 0xEA9E; ++code) {
    const unsigned lead = code >> 8;
    if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) continue;
    char in[2] = {static_cast<char>(lead), static_cast<char>(code & 0xFF)};
    char out[8];
    char* ip = in;
    size_t il = 2;
    char* op = out;
    size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) continue;
    bytes.push_back(static_cast<unsigned char>(lead));
    bytes.push_back(static_cast<unsigned char>(code & 0xFF));
  }
  iconv_close(cd);
  if (bytes.size() != 13716) return 3;
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) return 1;
  std::fprintf(f, "#include <cstdint>\nextern const uint8_t kVornFontJisSet[%zu];\n", bytes.size());
  std::fprintf(f, "const uint8_t kVornFontJisSet[%zu] = {", bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    std::fprintf(f, "%s0x%02X,", i % 16 ? "" : "\n", bytes[i]);
  std::fprintf(f, "\n};\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
