// The textured quads of the recorded draws, each named by its picture, for tests that compare
// a screen's draws with what its rows should show.
#pragma once

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/harness/recorded_quads.h"
#include "platform/testing.h"
#include "screen_rect.h"

struct NamedQuad {
  std::string picture;
  Rect source;
  Rect destination;
  uint32_t colour;
  int blend;
  bool operator==(const NamedQuad&) const = default;
  int Top() const { return std::get<1>(destination); }
};
inline std::ostream& operator<<(std::ostream& os, const NamedQuad& q) {
  const auto [sl, st, sr, sb] = q.source;
  const auto [dl, dt, dr, db] = q.destination;
  return os << q.picture << " (" << sl << "," << st << "," << sr << "," << sb << ")->(" << dl << ","
            << dt << "," << dr << "," << db << ") " << std::hex << q.colour << std::dec << " blend "
            << q.blend;
}

using PictureNames = std::vector<std::pair<VornTexture*, const char*>>;

// The recorded quads drawn from the named pictures, in drawing order.
inline std::vector<NamedQuad> NamedQuads(const PictureNames& names) {
  std::vector<VornTexture*> pictures;
  for (const auto& n : names) pictures.push_back(n.first);
  std::vector<NamedQuad> quads;
  for (const RecordedQuad& q : DecodeQuads(platform::testing::RecordedDraws(), pictures))
    for (const auto& n : names)
      if (q.texture && q.texture == n.first)
        quads.push_back({n.second, R(q.source), R(q.destination), q.colour, q.blend});
  return quads;
}

// The quads of a list row drawn from y `top` (80 pixels high), in drawing order.
inline std::vector<NamedQuad> RowQuads(const std::vector<NamedQuad>& quads, int top) {
  std::vector<NamedQuad> row;
  for (const NamedQuad& q : quads)
    if (q.Top() >= top && q.Top() < top + 80) row.push_back(q);
  return row;
}

// The cells of a digit strip as the rows draw them: `value`'s digits, most significant first,
// `width` x `height` each from `top`, the units ending at `unitsRight`.
inline std::vector<NamedQuad> DigitQuads(const std::string& digits, int unitsRight, int top,
                                         int width, int height, uint32_t colour) {
  std::vector<NamedQuad> quads;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    const int d = digits[i] - '0';
    const int left = unitsRight - width * (n - i);
    quads.push_back({"item",
                     {25 * d, 130, 25 * d + 25, 180},
                     {left, top, left + width, top + height},
                     colour,
                     1});
  }
  return quads;
}
