// The title menu's pictures: "title_menu" (the main items, the difficulty items, the main items'
// descriptions and the pages' captions, as words on framed plates), "grass" (one tuft that drifts
// along the bottom of the screen) and "rogo_g" (the game's name over the menu).
#include <string>
#include <vector>

#include "game/data/frontend_sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/gothic_text.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kInk = {255, 255, 255, 255};
constexpr Rgba kOutline = {16, 12, 32, 255};
constexpr Rgba kFill = {18, 22, 48, 220};

ArchivePicture TitleMenu() {
  std::vector<SheetRect> rects = {kTitleDifficultyCaption, kTitleStageCaption};
  for (int i = 0; i < kTitleMainItemCount; ++i) {
    rects.push_back(TitleMainItem(i));
    rects.push_back(TitleDescription(i));
  }
  for (int i = 0; i < kTitleDifficultyCount; ++i) rects.push_back(TitleDifficultyItem(i));
  return CoveringPicture("title_menu", rects, kPacked32, [](zagwriter::Picture* p) {
    static const char* const kItems[kTitleMainItemCount] = {
        "はじめから", "ステージ練習", "リプレイ", "ショップ", "ランキング", "おわる"};
    static const char* const kDescriptions[kTitleMainItemCount] = {
        "物語を最初から遊びます",   "クリアしたステージを練習します",
        "保存したリプレイを見ます", "ポイントで編成パーツを買います",
        "難易度ごとの記録を見ます", "ゲームを終わります"};
    static const char* const kDifficulties[kTitleDifficultyCount] = {"かんたん", "ふつう",
                                                                     "むずかしい", "とても難しい"};
    static const Rgba kBorders[kTitleMainItemCount] = {
        Opaque(255, 210, 90), Opaque(120, 220, 255), Opaque(130, 230, 130),
        Opaque(255, 160, 60), Opaque(200, 160, 255), Opaque(255, 110, 150)};
    for (int i = 0; i < kTitleMainItemCount; ++i) {
      Canvas item(p, TitleMainItem(i));
      PaintWordPlate(&item, kItems[i], kFill, kBorders[i], kInk);
      Canvas line(p, TitleDescription(i));
      PaintWordPlate(&line, kDescriptions[i], Rgba{10, 12, 30, 200}, Shade(kBorders[i], 0.8f),
                     kInk);
    }
    for (int i = 0; i < kTitleDifficultyCount; ++i) {
      Canvas item(p, TitleDifficultyItem(i));
      const Rgba border = Mix(Opaque(120, 255, 140), Opaque(255, 60, 60), i / 3.0f);
      PaintWordPlate(&item, kDifficulties[i], kFill, border, kInk);
    }
    Canvas difficulty(p, kTitleDifficultyCaption);
    PaintWordPlate(&difficulty, "難易度を選んでください", Rgba{10, 12, 30, 200},
                   Opaque(200, 200, 220), kInk);
    Canvas stage(p, kTitleStageCaption);
    PaintWordPlate(&stage, "練習するステージを選んでください", Rgba{10, 12, 30, 200},
                   Opaque(200, 200, 220), kInk);
  });
}

// A tuft of blades rising from the bottom edge, each curving to its own side.
ArchivePicture Grass() {
  return CoveringPicture("grass", {kGrassTuft}, kPacked32, [](zagwriter::Picture* p) {
    Canvas c(p, kGrassTuft);
    constexpr int kBlades = 15;
    for (int k = 0; k < kBlades; ++k) {
      const float base = 40.0f + 176.0f * k / (kBlades - 1);
      const float height = 110.0f + 120.0f * Hash01(k, 1, 90);
      const float lean = (Hash01(k, 2, 90) - 0.5f) * 90.0f;
      const Rgba dark = Opaque(30, 90, 30), light = Opaque(150, 220, 90);
      for (int row = 0; row < static_cast<int>(height); ++row) {
        const float t = row / height;
        const float x = base + lean * t * t;
        const float half = 7.0f * (1.0f - t) + 0.6f;
        const int y = c.height() - 1 - row;
        for (int px = static_cast<int>(x - half); px <= static_cast<int>(x + half); ++px)
          c.Put(px, y, Mix(dark, light, t));
      }
    }
  });
}

// The game's name in the large built-in font over a soft plate, a line of words under it.
ArchivePicture TitleLogo() {
  return CoveringPicture("rogo_g", {kTitleLogo}, kPacked32, [](zagwriter::Picture* p) {
    Canvas c(p, kTitleLogo);
    c.ShadeOver([](float u, float v) {
      const float edge = 1.0f - (u * u * u * u + v * v * v * v);
      return edge > 0.0f ? Fade(Rgba{20, 30, 80, 255}, 0.75f * edge) : Rgba{};
    });
    DrawTextCentred(&c, 256, 100, "HALVORINTH", 7, 10, Opaque(255, 230, 140), kOutline);
    DrawGothicText(&c, 256, 190, "縦スクロール シューティング", 28, kInk, kOutline);
  });
}

}  // namespace

std::vector<ArchivePicture> TitlePictures() { return {TitleMenu(), Grass(), TitleLogo()}; }

}  // namespace mkdata
