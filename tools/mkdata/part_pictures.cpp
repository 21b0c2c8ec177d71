// "stg6.dat": a picture and a window per distinct formation part, the hidden part's picture, and
// the shop's messages. A part picture shows the ship with its option units in the part's own
// arrangement under the part's name; a part window names the part and says in a line how it
// places the units. "fm_unknown" is a plain question mark.
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/data/frontend_sheet_layout.h"
#include "game/data/part_picture_names.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/gothic_text.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kInk = {255, 255, 255, 255};
constexpr Rgba kOutline = {16, 12, 32, 255};

struct Part {
  const char* key;  // the entry names without "fm_" and "win_"
  const char* words;
};

// clang-format off
constexpr Part kParts[] = {
    {"front", "前方に並んで撃つ"},     {"ria", "後ろを守って撃つ"},
    {"obit", "周りを回って撃つ"},     {"pin", "一点に集めて撃つ"},
    {"sapo", "左右で支えて撃つ"},     {"shell", "殻のように囲む"},
    {"twin", "二列に並んで撃つ"},     {"3way", "三方向に撃つ"},
    {"back", "後方に撃つ"},           {"wall", "横一列に並ぶ"},
    {"umbrella", "傘のように広がる"}, {"v2", "Ｖの字に並ぶ"},
    {"naia", "内側へ寄せて撃つ"},     {"hukuro", "袋のように包む"},
    {"sword", "剣のように伸びる"},    {"kata", "片側に寄せて撃つ"},
    {"bring", "引き連れて進む"},      {"hylow", "高低に分かれる"},
    {"wing", "翼のように広がる"},     {"wiper", "左右に振って撃つ"},
    {"zero", "ユニットを連れない"},
};
// clang-format on

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The row of kParts whose key ends the entry name, or -1.
int PartOf(const std::string& entry) {
  const std::string key = entry.substr(entry.find('_') + 1);
  for (int k = 0; k < static_cast<int>(std::size(kParts)); ++k)
    if (key == kParts[k].key) return k;
  return -1;
}

// Unit positions of part k round the ship in the 256 x 256 picture: mirrored pairs (and a unit
// on the axis for an odd count) at a count and spread of the part's own.
void PaintArrangement(zagwriter::Picture* p, int k) {
  const int units = k == 20 ? 0 : 2 + k % 5;
  for (int i = 0; i < units; ++i) {
    const int pair = i / 2;
    const bool axis = units % 2 == 1 && i == units - 1;
    const float turn = 0.5f * Hash01(k, pair, 70) - 0.25f;
    const float reach = 44.0f + 46.0f * Hash01(k, pair, 71);
    const int dx = axis ? 0 : static_cast<int>(reach * CosineTurns(turn) * 0.9f + 20.0f);
    const int y = axis ? 150 + static_cast<int>(reach * (Hash01(k, 9, 72) < 0.5f ? -0.9f : 0.9f))
                       : 150 + static_cast<int>(reach * SineTurns(turn) * 0.9f);
    const int x = 128 + (i % 2 == 0 ? -dx : dx);
    Canvas unit(p, x - 12, y - 12, 24, 24);
    PaintOrb(&unit, Hue(k, 21), Opaque(255, 255, 255), 0.9f);
  }
  Canvas ship(p, 108, 130, 40, 40);
  PaintCraft(&ship, Opaque(200, 210, 230), Opaque(90, 150, 255), Opaque(255, 90, 90));
}

ArchivePicture PartPicture(int k) {
  return CoveringPicture(std::string("fm_") + kParts[k].key, {kPartPicture}, kPacked32,
                         [k](zagwriter::Picture* p) {
                           Canvas c(p, kPartPicture);
                           PaintPlate(&c, Rgba{14, 18, 40, 230}, Hue(k, 21), 4);
                           const std::string name = Upper(kParts[k].key);
                           DrawTextCentred(&c, 128, 36, name, 4, 5, Hue(k, 21), kOutline);
                           PaintArrangement(p, k);
                         });
}

ArchivePicture PartWindow(int k) {
  return CoveringPicture(
      std::string("win_") + kParts[k].key, {kPartWindow}, kPacked32, [k](zagwriter::Picture* p) {
        Canvas c(p, kPartWindow);
        PaintPlate(&c, Rgba{12, 16, 36, 220}, Hue(k, 21), 3);
        DrawTextCentred(&c, 128, 34, Upper(kParts[k].key), 3, 4, Hue(k, 21), kOutline);
        DrawGothicText(&c, 128, 86, kParts[k].words, 20, kInk, kOutline);
      });
}

ArchivePicture Unknown() {
  return CoveringPicture("fm_unknown", {kPartPicture}, kPacked32, [](zagwriter::Picture* p) {
    Canvas c(p, kPartPicture);
    PaintPlate(&c, Rgba{30, 30, 36, 230}, Opaque(150, 150, 160), 4);
    DrawTextCentred(&c, 128, 128, "?", 16, 20, Opaque(190, 190, 200), Rgba{});
  });
}

ArchivePicture Messages() {
  std::vector<SheetRect> cells;
  for (int m : kShopMessages) cells.push_back(ShopMessageCell(m));
  return CoveringPicture("fm_select", cells, kPacked32, [](zagwriter::Picture* p) {
    struct Message {
      int cell;
      const char* words;
    };
    // clang-format off
    static const Message kMessages[] = {
        {0, "いらっしゃいませ。"},
        {1, "ポイントで編成パーツを\n買うことができます。"},
        {2, "どれにしますか？"},
        {3, "これを買いますか？"},
        {6, "お買い上げ\nありがとうございます。"},
        {7, "またどうぞ。"},
    };
    // clang-format on
    for (const Message& m : kMessages) {
      Canvas c(p, ShopMessageCell(m.cell));
      PaintPlate(&c, Rgba{250, 248, 240, 235}, Opaque(120, 90, 60), 4);
      DrawGothicText(&c, 128, 64, m.words, 22, Opaque(40, 30, 30), Rgba{});
    }
  });
}

}  // namespace

// Every distinct name of the part tables, in part order: the pictures, then the windows. A name
// without words of its own would be a fault of the tables, caught by the test of the archive.
std::vector<ArchivePicture> PartPictures() {
  std::vector<ArchivePicture> pictures;
  std::set<std::string> seen;
  for (int part = 0; part < kPartNameCount; ++part) {
    const int k = PartOf(PartPictureNames[part]);
    if (k >= 0 && seen.insert(PartPictureNames[part]).second) pictures.push_back(PartPicture(k));
  }
  pictures.push_back(Unknown());
  for (int part = 0; part < kPartNameCount; ++part) {
    const int k = PartOf(PartWindowNames[part]);
    if (k >= 0 && seen.insert(PartWindowNames[part]).second) pictures.push_back(PartWindow(k));
  }
  pictures.push_back(Messages());
  return pictures;
}

}  // namespace mkdata
