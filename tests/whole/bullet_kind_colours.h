// The colours of the enemy bullet kinds as their sheet draws them, and which kinds a picture of
// the screen shows by them. Header only, so that the in-process stage tests use it as well as the
// whole-program ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "game/data/bullet_kind_table.h"
#include "platform/d3d8.h"

namespace bullet_kinds {

struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB
};

// An entry of a picture archive through the engine's own reader; an empty sheet when unreadable.
inline Sheet ReadEntryArgb(const std::string& archive, const char* entry) {
  Sheet s;
  VornImage::Initialize();
  VornImage* image = VornImage::Create();
  if (!image) return s;
  if (!image->LoadZag(archive.c_str(), entry, nullptr)) {
    int32_t w = 0, h = 0;
    image->GetSize(&w, &h);
    s.width = w;
    s.height = h;
    s.argb.resize(static_cast<size_t>(w) * h);
    image->WriteToSurface(s.argb.data(), w * 4, D3DFMT_A8R8G8B8, nullptr);
  }
  image->Release();
  return s;
}

// Per kind, the colours (0x00RRGGBB) of its pictures on the "missile" sheet where they are
// opaque, whitish ones left out (the ship, shots and flashes have those too).
inline std::map<int, std::set<uint32_t>> KindColours(const Sheet& sheet) {
  std::map<int, std::set<uint32_t>> kinds;
  for (int kind = 1; kind < kBulletKindCount; ++kind) {
    const BulletKind k = BulletKindTableRow(kind);
    if (k.w <= 1) continue;
    for (int y = k.srcY; y < k.srcY + 2 * k.h && y < sheet.height; ++y)
      for (int x = k.srcX; x < k.srcX + k.w && x < sheet.width; ++x) {
        const uint32_t p = sheet.argb[static_cast<size_t>(y) * sheet.width + x];
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (p >> 24 == 0xFF && std::min({r, g, b}) < 200) kinds[kind].insert(p & 0xFFFFFFu);
      }
  }
  return kinds;
}

// Per kind, the pixels of the play field (x 120-519) of a 0x00RRGGBB picture `width` wide in
// colours that kind alone has; kinds without such pixels are left out.
inline std::map<int, int> KindsShown(const std::vector<uint32_t>& pixels, int width,
                                     const std::map<int, std::set<uint32_t>>& kinds) {
  std::map<uint32_t, int> owner;  // colour -> the one kind that has it, or -1
  for (const auto& [kind, colours] : kinds)
    for (uint32_t c : colours) {
      const auto [it, fresh] = owner.emplace(c, kind);
      if (!fresh && it->second != kind) it->second = -1;
    }
  std::map<int, int> shown;
  const int height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
  for (int y = 0; y < height; ++y)
    for (int x = 120; x < 520 && x < width; ++x) {
      const auto it = owner.find(pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu);
      if (it != owner.end() && it->second > 0) ++shown[it->second];
    }
  return shown;
}

// The kinds of which the field shows at least `least` pixels.
inline std::set<int> KindsWithAtLeast(const std::map<int, int>& shown, int least) {
  std::set<int> kinds;
  for (const auto& [kind, n] : shown)
    if (n >= least) kinds.insert(kind);
  return kinds;
}

}  // namespace bullet_kinds
