// The enemy sheets: every written row of the enemy kind table painted as a shape chosen by its
// kind (disc, diamond, craft, turret, star, beam ...), in a palette of the sheet's own. Rows
// share and overlap rectangles, so each rectangle is painted once, the larger ones first, and
// a smaller one lies on top of a larger one it overlaps. A second-frame row that has a
// rectangle of its own shows its kind's shape with other lights, so the animation shows.
// The kinds a stage's timeline flies are painted again last, each on a cleared rectangle, so
// that nothing of the shapes under them shows around them when the stage draws them.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "game/data/enemy_kind_table.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/showcase.h"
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
  int stage;    // 0-5: whose timeline's kinds the sheet shows cleanly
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

// The rows a stage's timeline shows: the sprite kinds of its records and their second frames.
std::set<int> TimelineRows(int stage) {
  std::set<int> rows;
  for (const EnemyTemplate& t : StageTimeline(stage, ShowcaseCarriers(stage))) {
    if (t.used == 0) continue;
    for (uint32_t s = 0; s < kTemplateSteps; ++s) {
      const int kind = t.spriteKind[s];
      if (kind <= 0 || kind >= kEnemyKindSecondFrame) continue;
      rows.insert(kind);
      if (EnemyKindRowWritten(kind + kEnemyKindSecondFrame))
        rows.insert(kind + kEnemyKindSecondFrame);
    }
  }
  return rows;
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
    PaintGlow(c, s.second ? pal.blink : pal.glow, 2);
    return PaintStar(c, Fade(pal.glow, 0.8f), Opaque(255, 255, 255), 4 + s.kind % 4, 0.2f, 0.7f,
                     phase / 4.0f);
  }
  if (shortSide >= 90) {  // the large ones: bosses and big craft
    switch (s.kind % 3) {
      case 0:
        PaintCraft(c, pal.body, pal.wing, lights);
        return PaintRing(c, Fade(pal.glow, 0.7f), 0.3f, 0.4f, 6, phase / 6.0f);
      case 1: return PaintTurret(c, pal.wing, pal.body, lights);
      default:
        PaintStar(c, pal.wing, pal.body, 8, 0.6f, 0.95f, phase / 8.0f);
        return PaintOrb(c, pal.body, lights, 0.5f);
    }
  }
  if (r.w * 5 >= r.h * 8 || r.h * 5 >= r.w * 8) return PaintCraft(c, pal.body, pal.wing, lights);
  switch (s.kind % 5) {
    case 0: return PaintOrb(c, pal.wing, s.second ? pal.blink : pal.body, 0.92f);
    case 1: return PaintDiamond(c, pal.body, lights);
    case 2: return PaintCraft(c, pal.body, pal.wing, lights);
    case 3: return PaintTurret(c, pal.wing, pal.body, lights);
    default: return PaintStar(c, pal.body, lights, 5, 0.45f, 0.95f, phase / 5.0f);
  }
}

// Paints the shape on a clear cell of its own, rings what it painted with a dark line (not
// the glowing, additive ones: a dark line adds nothing), then lays the cell on the sheet, so
// that a small enemy stands out from a larger one it lies on; `alone` puts the cell in place of
// what the sheet held there, clear round the shape.
void PaintOutlined(zagwriter::Picture* sheet, const Shape& s, const Palette& pal, bool alone) {
  const EnemyKind& r = s.rect;
  zagwriter::Picture cell{static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h),
                          std::vector<uint8_t>(static_cast<size_t>(r.w) * r.h * 4, 0)};
  Canvas c(&cell);
  PaintShape(&c, s, pal);
  const bool additive = EnemyKindTableRow(s.kind).flag == 1 || r.flag == 1;
  if (!additive && r.w > 8 && r.h > 8) {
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
  Canvas target(sheet, r.srcX, r.srcY, r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      if (alone)
        target.Put(x, y, c.Get(x, y));
      else
        target.Over(x, y, c.Get(x, y));
    }
}

// Every shape, then the stage's timeline kinds again, each alone, the larger ones first: where
// two of those overlap, the smaller one is whole and the larger shows it.
void PaintSheet(zagwriter::Picture* p, const Sheet& sheet) {
  const std::vector<Shape> shapes = Shapes();
  for (const Shape& s : shapes) PaintOutlined(p, s, sheet.palette, false);
  std::vector<EnemyKind> flown;
  for (int row : TimelineRows(sheet.stage)) flown.push_back(EnemyKindTableRow(row));
  for (const Shape& s : shapes) {
    if (std::any_of(flown.begin(), flown.end(),
                    [&](const EnemyKind& k) { return SameRect(k, s.rect); }))
      PaintOutlined(p, s, sheet.palette, true);
  }
}

}  // namespace

std::vector<ArchivePicture> EnemySheetPictures() {
  std::vector<ArchivePicture> pictures;
  for (const Sheet& sheet : kSheets) {
    pictures.push_back({sheet.name, 512, 512, sheet.packed ? kPacked32 : kRaw32,
                        [&sheet](zagwriter::Picture* p) { PaintSheet(p, sheet); }});
  }
  return pictures;
}

}  // namespace mkdata
