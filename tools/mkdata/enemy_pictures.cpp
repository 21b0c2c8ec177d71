// The enemy sheets: every written row of the enemy kind table painted as a shape chosen by its
// kind (disc, diamond, craft, turret, star, beam ...), in a palette of the sheet's own.
//
// Rows share and overlap rectangles, and the stage draws a rectangle alone, so a sheet is laid
// out for the rows its stage shows: each pixel of their rectangles belongs to the smallest of
// them that holds it, and each rectangle paints its shape only on its own pixels; where a solid
// shape is cut there it ends in a dark line, an edge rather than a crack. A larger picture is
// thus drawn round the smaller ones inside it, each of which shows on a clear ground; where two
// rectangles cross, the smaller one holds the shared part. A rectangle that keeps less than
// half of itself draws what it keeps as a frame that holds the smaller pictures, not as scraps
// of a shape. The border of every such rectangle is left clear, so no picture shows a hard box
// edge or a cut-off scrap of a neighbour. Rows the stage never shows are painted first,
// anyhow, one over the other.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "game/data/enemy_kind_table.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/enemy_sheets.h"
#include "tools/mkdata/sprite_shapes.h"
#include "tools/mkdata/stage_templates.h"

namespace mkdata {
namespace {

struct Palette {
  Rgba body, wing, lights, blink, glow;
};

struct Sheet {
  const char* name;
  Palette palette;
  bool packed;  // one sheet is stored packed, so the unpacker sees a real sheet too
  int stage;    // 0-5: the stage that draws from the sheet
};

// One palette a sheet: the stage's own, the boss fights' sheets a shift of their stage's.
// clang-format off
const Sheet kSheets[] = {
    {"enemy01",
     {Opaque(150, 170, 200), Opaque(60, 90, 170), Opaque(255, 90, 60), Opaque(255, 240, 120),
      Opaque(120, 200, 255)},
     false, 0},
    {"enemy02",
     {Opaque(220, 220, 235), Opaque(70, 150, 220), Opaque(255, 60, 120), Opaque(120, 255, 200),
      Opaque(160, 230, 255)},
     false, 1},
    {"enemy03",
     {Opaque(190, 160, 120), Opaque(120, 80, 50), Opaque(80, 255, 120), Opaque(255, 255, 160),
      Opaque(255, 200, 90)},
     false, 2},
    {"enemy04",
     {Opaque(200, 200, 200), Opaque(190, 60, 40), Opaque(255, 230, 60), Opaque(80, 200, 255),
      Opaque(255, 120, 60)},
     false, 3},
    {"enemy04_2",
     {Opaque(230, 210, 200), Opaque(230, 40, 40), Opaque(255, 255, 120), Opaque(255, 80, 255),
      Opaque(255, 60, 40)},
     false, 3},
    {"enemy05",
     {Opaque(130, 200, 150), Opaque(40, 120, 80), Opaque(255, 120, 200), Opaque(255, 255, 255),
      Opaque(140, 255, 160)},
     false, 4},
    {"enemy05b",
     {Opaque(200, 120, 220), Opaque(110, 40, 150), Opaque(255, 220, 80), Opaque(120, 255, 255),
      Opaque(220, 120, 255)},
     true, 4},
    {"enemy06",
     {Opaque(90, 90, 110), Opaque(40, 40, 60), Opaque(255, 40, 40), Opaque(255, 200, 200),
      Opaque(255, 80, 80)},
     false, 5},
    {"enemy06b",
     {Opaque(240, 230, 200), Opaque(160, 130, 60), Opaque(80, 160, 255), Opaque(255, 255, 255),
      Opaque(255, 230, 150)},
     false, 5},
};
// clang-format on

struct Shape {
  EnemyKind rect;
  int kind;     // the kind whose looks the rectangle takes
  bool second;  // a second frame: the same looks with other lights
};

// The rectangles to paint, each once, largest first.
std::vector<Shape> Shapes() {
  std::map<std::tuple<int, int, int, int>, Shape> byRect;
  for (int row = 1; row < kEnemyKindCount; ++row) {
    if (!EnemyKindRowWritten(row)) continue;
    const EnemyKind k = EnemyKindTableRow(row);
    const bool second = row >= kEnemyKindSecondFrame;
    byRect.emplace(std::make_tuple(k.srcX, k.srcY, k.w, k.h),
                   Shape{k, second ? row - kEnemyKindSecondFrame : row, second});
  }
  std::vector<Shape> shapes;
  for (const auto& entry : byRect) shapes.push_back(entry.second);
  std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
    return a.rect.w * a.rect.h > b.rect.w * b.rect.h;
  });
  return shapes;
}

bool SameRect(const EnemyKind& a, const EnemyKind& b) {
  return a.srcX == b.srcX && a.srcY == b.srcY && a.w == b.w && a.h == b.h;
}

// The rectangles the stage shows, each with the looks of a first-frame row it shows there, else
// with those of the kind whose second frame it shows there.
std::vector<Shape> ShownShapes(const std::vector<Shape>& shapes, const std::set<int>& rows) {
  std::vector<Shape> shown;
  for (const Shape& s : shapes) {
    bool found = false;
    Shape chosen = s;
    for (int row : rows) {  // first-frame rows come first
      if (!SameRect(EnemyKindTableRow(row), s.rect)) continue;
      const bool second = row >= kEnemyKindSecondFrame;
      chosen = Shape{s.rect, second ? row - kEnemyKindSecondFrame : row, second};
      found = true;
      break;
    }
    if (found) shown.push_back(chosen);
  }
  return shown;
}

void PaintShape(Canvas* c, const Shape& s, const Palette& pal) {
  const EnemyKind& r = s.rect;
  const Rgba lights = s.second ? pal.blink : pal.lights;
  const float phase = s.second ? 0.5f : 0.0f;
  if (r.w <= 2 && r.h <= 2) return c->Fill(0, 0, r.w, r.h, pal.lights);
  const int longSide = std::max(r.w, r.h), shortSide = std::min(r.w, r.h);
  const bool additive = EnemyKindTableRow(s.kind).flag == 1 || r.flag == 1;
  if (longSide >= 3 * shortSide) return PaintBeam(c, additive ? pal.glow : pal.wing, phase);
  if (additive) {
    // A glowing ball: added to the field, its alpha is its brightness.
    PaintOrb(c, Fade(s.second ? pal.blink : pal.glow, 0.8f), Opaque(255, 255, 255), 0.8f);
    return PaintStar(c, Fade(pal.glow, 0.9f), Opaque(255, 255, 255), 4 + s.kind % 4, 0.25f, 0.8f,
                     phase / 4.0f);
  }
  if (shortSide >= 90) {  // the large ones: bosses and big craft
    switch (s.kind % 3) {
      case 0:
        PaintOrb(c, Shade(pal.wing, 0.7f), pal.body, 0.6f);
        PaintCraft(c, pal.body, pal.wing, lights);
        return PaintRing(c, Fade(pal.glow, 0.7f), 0.3f, 0.4f, 6, phase / 6.0f);
      case 1: return PaintTurret(c, pal.wing, pal.body, lights);
      default:
        PaintStar(c, pal.wing, pal.body, 8, 0.6f, 0.95f, phase / 8.0f);
        return PaintOrb(c, pal.body, lights, 0.5f);
    }
  }
  if (r.w * 5 >= r.h * 8 || r.h * 5 >= r.w * 8) {
    PaintOrb(c, Shade(pal.wing, 0.7f), pal.body, 0.55f);
    return PaintCraft(c, pal.body, pal.wing, lights);
  }
  switch (s.kind % 5) {
    case 0: return PaintOrb(c, pal.wing, s.second ? pal.blink : pal.body, 0.92f);
    case 1: return PaintDiamond(c, pal.body, lights);
    case 2:
      PaintOrb(c, Shade(pal.wing, 0.7f), pal.body, 0.55f);
      return PaintCraft(c, pal.body, pal.wing, lights);
    case 3: return PaintTurret(c, pal.wing, pal.body, lights);
    default: return PaintStar(c, pal.body, lights, 5, 0.45f, 0.95f, phase / 5.0f);
  }
}

bool Additive(const Shape& s) { return EnemyKindTableRow(s.kind).flag == 1 || s.rect.flag == 1; }

bool Long(const EnemyKind& r) { return std::max(r.w, r.h) >= 3 * std::min(r.w, r.h); }

// The shape on a clear cell of its own, ringed with a dark line where it is solid (not the
// glowing, additive ones: a dark line adds nothing), so that it stands out from what lies round
// it.
zagwriter::Picture OutlinedCell(const Shape& s, const Palette& pal) {
  const EnemyKind& r = s.rect;
  zagwriter::Picture cell{static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h),
                          std::vector<uint8_t>(static_cast<size_t>(r.w) * r.h * 4, 0)};
  Canvas c(&cell);
  PaintShape(&c, s, pal);
  if (!Additive(s) && r.w > 8 && r.h > 8) {
    const Rgba line = {12, 10, 24, 230};
    std::vector<bool> edge(static_cast<size_t>(r.w) * r.h, false);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        if (c.Get(x, y).a >= 96) continue;
        for (int d = 0; d < 4 && !edge[y * r.w + x]; ++d) {
          const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
          edge[y * r.w + x] = c.Get(nx, ny).a >= 96;
        }
      }
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        if (edge[y * r.w + x]) c.Put(x, y, line);
  }
  return cell;
}

// A row the stage never shows: laid over what the sheet holds there.
void PaintOver(zagwriter::Picture* sheet, const Shape& s, const Palette& pal) {
  zagwriter::Picture cell = OutlinedCell(s, pal);
  Canvas c(&cell);
  Canvas target(sheet, s.rect.srcX, s.rect.srcY, s.rect.w, s.rect.h);
  for (int y = 0; y < s.rect.h; ++y)
    for (int x = 0; x < s.rect.w; ++x) target.Over(x, y, c.Get(x, y));
}

constexpr int kSheetSize = 512;
// Pixels over which a picture fades out towards what is not its own.
constexpr float kFadePixels = 3.0f;
// Below this share of opaque pixels a rectangle's shape gives way to a body filling its own
// pixels.
constexpr float kLeastCover = 0.3f;
// A hull in the shape's box must bring it to this share, or the hull spreads over the rectangle.
constexpr float kLeastBoxedCover = 0.27f;

bool Tiny(const EnemyKind& r) { return r.w <= 2 || r.h <= 2; }

// Distance in pixels (a chamfer estimate) from each pixel of a w x h mask to the nearest pixel
// outside it; the cell's surroundings count as outside unless `edgeInside`.
std::vector<float> DistanceOut(const std::vector<bool>& inside, int w, int h,
                               bool edgeInside = false) {
  constexpr float kBig = 1e6f, kDiagonal = 1.4142f;
  std::vector<float> d(inside.size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = inside[i] ? kBig : 0.0f;
  const float beyond = edgeInside ? kBig : 0.0f;
  auto at = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? beyond : d[y * w + x];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float& v = d[y * w + x];
      if (v == 0.0f) continue;
      v = std::min({v, at(x - 1, y) + 1.0f, at(x, y - 1) + 1.0f, at(x - 1, y - 1) + kDiagonal,
                    at(x + 1, y - 1) + kDiagonal});
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      float& v = d[y * w + x];
      if (v == 0.0f) continue;
      v = std::min({v, at(x + 1, y) + 1.0f, at(x, y + 1) + 1.0f, at(x + 1, y + 1) + kDiagonal,
                    at(x - 1, y + 1) + kDiagonal});
    }
  return d;
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest rectangle of set pixels of a w x h mask, by the histogram method.
Box LargestBox(const std::vector<bool>& free, int w, int h) {
  Box best;
  std::vector<int> height(w, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) height[x] = free[y * w + x] ? height[x] + 1 : 0;
    std::vector<int> stack;  // columns of rising heights
    for (int x = 0; x <= w; ++x) {
      const int hx = x < w ? height[x] : 0;
      while (!stack.empty() && height[stack.back()] >= hx) {
        const int top = height[stack.back()];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        if (top * (x - left) > best.w * best.h) best = Box{left, y - top + 1, x - left, top};
      }
      stack.push_back(x);
    }
  }
  return best;
}

bool Inside(const EnemyKind& a, const EnemyKind& b) {  // a within b, and not b itself
  return !SameRect(a, b) && a.srcX >= b.srcX && a.srcY >= b.srcY && a.srcX + a.w <= b.srcX + b.w &&
         a.srcY + a.h <= b.srcY + b.h;
}

// A hull filling most of a rectangle: a shaded oval (a beam along a long one), glowing for the
// additive kinds. Laid under the shape of a rectangle whose shape keeps too little of itself.
zagwriter::Picture Hull(const Shape& s, const Palette& pal) {
  const EnemyKind& r = s.rect;
  zagwriter::Picture hull{static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h),
                          std::vector<uint8_t>(static_cast<size_t>(r.w) * r.h * 4, 0)};
  Canvas c(&hull);
  if (Long(r))
    PaintBeam(&c, Additive(s) ? pal.glow : pal.wing, 0.0f);
  else if (Additive(s))
    PaintOrb(&c, Fade(pal.glow, 0.75f), Opaque(255, 255, 255), 0.95f);
  else
    PaintOrb(&c, Shade(pal.wing, 0.8f), Mix(pal.body, Opaque(255, 255, 255), 0.2f), 0.95f);
  return hull;
}

// Depth in pixels that a part of a frame needs at least: thinner arms and slivers are left out.
constexpr float kFrameDepth = 5.0f;
// The frame's octagon: |u| + |v| within this, u and v running from -1 to 1 across the rectangle.
constexpr float kFrameCorner = 1.5f;
// Below this share of its rectangle a picture's own pixels make a frame rather than a shape.
constexpr float kFrameBelow = 0.5f;
const Rgba kLine = {12, 10, 24, 230};

// The 4-connected pieces of a w x h mask, each as the list of its pixels.
std::vector<std::vector<int>> Pieces(const std::vector<bool>& mask, int w, int h) {
  std::vector<std::vector<int>> pieces;
  std::vector<bool> seen(mask.size(), false);
  for (int start = 0; start < w * h; ++start) {
    if (!mask[start] || seen[start]) continue;
    std::vector<int> piece{start};
    seen[start] = true;
    for (size_t k = 0; k < piece.size(); ++k) {
      const int x = piece[k] % w, y = piece[k] / w;
      const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const int at = n[1] * w + n[0];
        if (mask[at] && !seen[at]) {
          seen[at] = true;
          piece.push_back(at);
        }
      }
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The mask without its parts thinner than twice the frame depth: the union of the discs of
// that radius that fit in it.
std::vector<bool> Opened(const std::vector<bool>& mask, int w, int h) {
  const std::vector<float> depth = DistanceOut(mask, w, h);
  std::vector<bool> shallow(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) shallow[i] = depth[i] < kFrameDepth;
  const std::vector<float> toDeep = DistanceOut(shallow, w, h, true);
  std::vector<bool> opened(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) opened[i] = mask[i] && toDeep[i] < kFrameDepth;
  return opened;
}

// A frame: what a rectangle keeps of its own round the smaller pictures in and across it,
// plated as one structure that follows that outline, so that the pictures read as parts
// mounted in it. Arms thinner than twice the frame depth are left out; every piece has a dark
// outline, a bevel lit from the upper left, panel lines on the sheet's grid (so that frames
// side by side line up) and a port light at its deepest point. A glowing kind's frame is a
// band of light instead.
zagwriter::Picture Frame(const Shape& s, const Palette& pal, const std::vector<bool>& own) {
  const EnemyKind& r = s.rect;
  const int w = r.w, h = r.h;
  zagwriter::Picture frame{static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                           std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
  Canvas c(&frame);
  // The frame keeps to an octagon across the rectangle, so that it shows no square corner of
  // a box, unless that cuts one of its regions in two; a region that is still in pieces keeps
  // its largest.
  std::vector<bool> inOctagon(own.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (2.0f * x + 1.0f) / w - 1.0f, v = (2.0f * y + 1.0f) / h - 1.0f;
      inOctagon[y * w + x] = own[y * w + x] && std::fabs(u) + std::fabs(v) <= kFrameCorner;
    }
  const std::vector<bool> cut = Opened(inOctagon, w, h), whole = Opened(own, w, h);
  std::vector<bool> plate(own.size(), false);
  for (const std::vector<int>& region : Pieces(own, w, h)) {
    std::vector<bool> part(own.size(), false);
    for (int i : region) part[i] = cut[i];
    std::vector<std::vector<int>> pieces = Pieces(part, w, h);
    if (pieces.size() > 1) {
      for (int i : region) part[i] = whole[i];
      pieces = Pieces(part, w, h);
    }
    if (pieces.empty()) continue;
    const auto largest = std::max_element(
        pieces.begin(), pieces.end(),
        [](const std::vector<int>& a, const std::vector<int>& b) { return a.size() < b.size(); });
    for (int i : *largest) plate[i] = true;
  }
  const std::vector<float> pd = DistanceOut(plate, w, h);
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : pd[y * w + x]; };
  const Rgba base = Mix(pal.wing, pal.body, 0.3f);
  const bool glowing = Additive(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = pd[y * w + x];
      if (d <= 0.0f) continue;
      if (glowing) {  // added to the field: a band of light, brightest along its middle
        const float k = std::min(d / 6.0f, 1.0f);
        c.Put(x, y, Fade(Mix(pal.glow, Opaque(255, 255, 255), 0.6f * k), 0.55f + 0.45f * k));
        continue;
      }
      if (d < 2.0f) {
        c.Put(x, y, kLine);
        continue;
      }
      // The slope of the depth points inwards: edges facing up and left catch the light.
      const float inward = (at(x + 1, y) - at(x - 1, y)) + (at(x, y + 1) - at(x, y - 1));
      Rgba px = Mix(base, Shade(base, 0.75f), static_cast<float>(y) / h);
      if (d < 4.0f)
        px = inward > 0.0f ? Mix(px, Opaque(255, 255, 255), 0.35f) : Shade(px, 0.6f);
      else if ((r.srcX + x) % 24 == 0 || (r.srcY + y) % 24 == 0)
        px = Shade(px, 0.8f);
      c.Put(x, y, px);
    }
  const Rgba lights = s.second ? pal.blink : pal.lights;
  for (const std::vector<int>& piece : Pieces(plate, w, h)) {
    int deepest = piece.front();
    for (int i : piece)
      if (pd[i] > pd[deepest]) deepest = i;
    const float radius = std::min(pd[deepest] - 3.0f, 5.0f);
    if (glowing || radius < 1.5f) continue;
    const int cx = deepest % w, cy = deepest / w, reach = static_cast<int>(radius) + 2;
    for (int y = cy - reach; y <= cy + reach; ++y)
      for (int x = cx - reach; x <= cx + reach; ++x) {
        const float e = Length(static_cast<float>(x - cx), static_cast<float>(y - cy));
        if (e > radius + 1.0f) continue;
        const float glint = Length(x - cx + radius * 0.35f, y - cy + radius * 0.35f) / radius;
        c.Put(x, y, e > radius ? kLine : Mix(Opaque(255, 255, 255), lights, 0.4f + glint));
      }
  }
  return frame;
}

// A solid picture whose own pixels are less than kFrameBelow of its rectangle is drawn as a
// frame round the pictures that take the rest; beams keep their shape.
bool IsFrame(const Shape& s, const std::vector<bool>& own) {
  if (Long(s.rect)) return false;
  const auto count = std::count(own.begin(), own.end(), true);
  return static_cast<float>(count) < kFrameBelow * static_cast<float>(own.size());
}

// A pixel of a picture on its own pixels, `distance` from what is not its own. A solid picture
// that reaches there ends in a dark line, an edge rather than a cut; a glowing one fades out.
Rgba AtEdge(Rgba px, float distance, bool additive) {
  if (additive) return Fade(px, distance / kFadePixels);
  if (px.a < 96) return Fade(px, std::min(distance / kFadePixels, 1.0f));
  if (distance < 1.5f) return Rgba{kLine.r, kLine.g, kLine.b, 200};
  if (distance < 2.5f) return Mix(px, Rgba{kLine.r, kLine.g, kLine.b, px.a}, 0.5f);
  return px;
}

// The rectangles the stage shows, each on its own pixels (see the top of the file). A shape is
// drawn into the largest box of its rectangle that no crossing rectangle reaches into, so that
// nothing cuts through it; rectangles inside it are its core, which it is drawn round.
void PaintShown(zagwriter::Picture* p, const std::vector<Shape>& shown, const Palette& pal) {
  Canvas sheet(p);
  std::vector<int> owner(kSheetSize * kSheetSize, -1);
  std::vector<bool> border(kSheetSize * kSheetSize, false);
  for (size_t i = 0; i < shown.size(); ++i) {  // the larger first: the smaller take over
    const EnemyKind& r = shown[i].rect;
    if (Tiny(r)) continue;
    for (int y = r.srcY; y < r.srcY + r.h; ++y)
      for (int x = r.srcX; x < r.srcX + r.w; ++x) {
        owner[y * kSheetSize + x] = static_cast<int>(i);
        sheet.Put(x, y, Rgba{});
        const bool edge =
            x == r.srcX || y == r.srcY || x == r.srcX + r.w - 1 || y == r.srcY + r.h - 1;
        if (edge) border[y * kSheetSize + x] = true;
      }
  }
  struct Own {
    std::vector<bool> mask;
    std::vector<float> distance;
    zagwriter::Picture cell;
    Box box;
    bool frame = false;
  };
  std::vector<Own> owns(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const EnemyKind& r = shown[i].rect;
    if (Tiny(r)) continue;
    Own& o = owns[i];
    o.mask.assign(static_cast<size_t>(r.w) * r.h, false);
    std::vector<bool> free(o.mask.size(), true);
    for (size_t j = 0; j < shown.size(); ++j) {
      const EnemyKind& q = shown[j].rect;
      if (j == i || Tiny(q) || !Inside(q, r)) continue;
      for (int y = q.srcY; y < q.srcY + q.h; ++y)
        for (int x = q.srcX; x < q.srcX + q.w; ++x) free[(y - r.srcY) * r.w + x - r.srcX] = false;
    }
    std::vector<bool> box(o.mask.size());
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const int at = (r.srcY + y) * kSheetSize + r.srcX + x;
        const bool own = owner[at] == static_cast<int>(i) && !border[at];
        o.mask[y * r.w + x] = own;
        // A core's pixels do not bound the box: the shape is drawn round the core.
        box[y * r.w + x] = own || !free[y * r.w + x];
      }
    o.distance = DistanceOut(o.mask, r.w, r.h);
    o.frame = IsFrame(shown[i], o.mask);
    if (o.frame) {
      o.cell = Frame(shown[i], pal, o.mask);
      Canvas cell(&o.cell);
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
          if (o.mask[y * r.w + x]) sheet.Put(r.srcX + x, r.srcY + y, cell.Get(x, y));
      continue;
    }
    o.box = LargestBox(box, r.w, r.h);
    Shape fitted = shown[i];
    fitted.rect.w = static_cast<int16_t>(o.box.w);
    fitted.rect.h = static_cast<int16_t>(o.box.h);
    o.cell = zagwriter::Picture{static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h),
                                std::vector<uint8_t>(static_cast<size_t>(r.w) * r.h * 4, 0)};
    if (o.box.w > 2 && o.box.h > 2) {
      zagwriter::Picture shape = OutlinedCell(fitted, pal);
      Canvas from(&shape), to(&o.cell);
      for (int y = 0; y < o.box.h; ++y)
        for (int x = 0; x < o.box.w; ++x) to.Put(o.box.x + x, o.box.y + y, from.Get(x, y));
    }
    Canvas cell(&o.cell);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        if (o.mask[y * r.w + x])
          sheet.Put(r.srcX + x, r.srcY + y,
                    AtEdge(cell.Get(x, y), o.distance[y * r.w + x], Additive(shown[i])));
  }
  // A picture that shows too little of itself, counting the pictures inside it, gets a hull
  // under its shape: a whole one in the shape's box where that is enough, else one across the
  // rectangle, round what is not its own.
  for (size_t i = 0; i < shown.size(); ++i) {
    const EnemyKind& r = shown[i].rect;
    if (Tiny(r)) continue;
    Canvas target(p, r.srcX, r.srcY, r.w, r.h);
    auto opaque = [&] {
      int n = 0;
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) n += target.Get(x, y).a >= 128;
      return n;
    };
    Own& o = owns[i];
    if (o.frame || opaque() >= kLeastCover * r.w * r.h) continue;
    Canvas cell(&o.cell);
    auto underlay = [&](zagwriter::Picture hullPicture, int left, int top) {
      Canvas hull(&hullPicture);
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
          if (!o.mask[y * r.w + x]) continue;
          const float fade = o.distance[y * r.w + x] / kFadePixels;
          target.Put(x, y, Fade(hull.Get(x - left, y - top), fade));
          target.Over(x, y, Fade(cell.Get(x, y), fade));
        }
    };
    if (o.box.w > 8 && o.box.h > 8) {
      Shape boxed = shown[i];
      boxed.rect.w = static_cast<int16_t>(o.box.w);
      boxed.rect.h = static_cast<int16_t>(o.box.h);
      underlay(Hull(boxed, pal), o.box.x, o.box.y);
      if (opaque() >= kLeastBoxedCover * r.w * r.h) continue;
    }
    underlay(Hull(shown[i], pal), 0, 0);
  }
}

void PaintSheet(zagwriter::Picture* p, const Sheet& sheet) {
  const std::vector<Shape> shapes = Shapes();
  const std::vector<Shape> shown = ShownShapes(shapes, StageSpriteRows(sheet.stage));
  for (const Shape& s : shapes) {
    const bool isShown = std::any_of(shown.begin(), shown.end(),
                                     [&](const Shape& o) { return SameRect(o.rect, s.rect); });
    if (!isShown) PaintOver(p, s, sheet.palette);
  }
  PaintShown(p, shown, sheet.palette);
  // Dots last, whoever shows them: a pixel or two on another picture's edge is no box.
  for (const Shape& s : shapes) {
    if (!Tiny(s.rect)) continue;
    Canvas c(p, s.rect.srcX, s.rect.srcY, s.rect.w, s.rect.h);
    PaintShape(&c, s, sheet.palette);
  }
}

}  // namespace

std::vector<std::string> StageEnemySheets(int stage) {
  std::vector<std::string> names;
  for (const Sheet& sheet : kSheets)
    if (sheet.stage == stage) names.push_back(sheet.name);
  return names;
}

std::set<int> StageSpriteRows(int stage) {
  std::set<int> rows;
  for (const EnemyTemplate& t : StageTable(stage)) {
    if (t.used == 0) continue;
    for (int16_t kind : t.spriteKind) {
      if (kind <= 0 || kind >= kEnemyKindCount || !EnemyKindRowWritten(kind)) continue;
      rows.insert(kind);
      if (kind < kEnemyKindSecondFrame && EnemyKindRowWritten(kind + kEnemyKindSecondFrame))
        rows.insert(kind + kEnemyKindSecondFrame);
    }
  }
  return rows;
}

std::vector<ArchivePicture> EnemySheetPictures() {
  std::vector<ArchivePicture> pictures;
  for (const Sheet& sheet : kSheets) {
    pictures.push_back({sheet.name, 512, 512, sheet.packed ? kPacked32 : kRaw32,
                        [&sheet](zagwriter::Picture* p) { PaintSheet(p, sheet); }});
  }
  return pictures;
}

}  // namespace mkdata
