#include "tools/mkdata/frontend_backgrounds.h"

#include <string>

#include "game/data/frontend_sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/gothic_text.h"
#include "tools/mkdata/pixel_font.h"

namespace mkdata {
namespace {

constexpr Rgba kOutline = {16, 12, 32, 255};

// The logos carry a name in the large built-in font; the backgrounds a caption in a corner plate,
// small enough to leave the signature colour over most of the picture.
bool IsLogo(const FullScreenPicture& f) { return std::string(f.name).rfind("rogo", 0) == 0; }

ArchivePicture Paint(const FullScreenPicture& f) {
  return {f.name, kFullScreen.right, kFullScreen.bottom, kPacked32, [f](zagwriter::Picture* p) {
            Canvas all(p);
            const Rgba stripe = Mix(f.colour, Opaque(255, 255, 255), 0.3f);
            const Rgba frame = Mix(f.colour, Opaque(255, 255, 255), 0.55f);
            for (int y = 0; y < all.height(); ++y)
              for (int x = 0; x < all.width(); ++x) {
                const bool edge = x < 4 || y < 4 || x >= all.width() - 4 || y >= all.height() - 4;
                all.Put(x, y, edge ? frame : (OnStripe(x, y) ? stripe : f.colour));
              }
            if (IsLogo(f)) {
              const std::string name = f.caption;
              int scale = 1;
              while (scale < 12 && TextWidth(name, scale + 1) <= 520) ++scale;
              DrawTextCentred(&all, 320, 240, name, scale, scale + scale / 2, Opaque(255, 255, 255),
                              kOutline);
              return;
            }
            Canvas plate(p, 380, 420, 240, 40);
            PaintWordPlate(&plate, f.caption, Shade(f.colour, 0.5f), frame, Opaque(255, 255, 255));
          }};
}

}  // namespace

const std::vector<FullScreenPicture>& FullScreenPictureTable() {
  // clang-format off
  static const std::vector<FullScreenPicture> table = {
      {"stg3.dat", "rogo", Opaque(30, 60, 150), "VORN"},
      {"stg3.dat", "rogo2", Opaque(150, 40, 60), "HALVORINTH"},
      {"stg3.dat", "bgp_mode", Opaque(40, 120, 70), "タイトル"},
      {"stg3.dat", "bgp_fm", Opaque(130, 70, 160), "編成の選択"},
      {"stg3.dat", "bgp_ur", Opaque(170, 110, 40), "ショップ"},
      {"stg3.dat", "bgp_ra", Opaque(30, 110, 130), "記録"},
      {"stg3.dat", "bgp_re", Opaque(110, 110, 40), "結果"},
      {"stg7.dat", "ed_bgp01", Opaque(200, 150, 170), "エンディング"},
      {"stg7.dat", "ed_bgp02", Opaque(90, 160, 210), "結末 A"},
      {"stg7.dat", "ed_bgp03", Opaque(70, 60, 90), "もうひとつの結末"},
      {"stg7.dat", "ed_bgp04", Opaque(220, 180, 90), "結末 B"},
  };
  // clang-format on
  return table;
}

std::vector<ArchivePicture> FullScreenPictures(const std::string& archive) {
  std::vector<ArchivePicture> pictures;
  for (const FullScreenPicture& f : FullScreenPictureTable())
    if (archive == f.archive) pictures.push_back(Paint(f));
  return pictures;
}

}  // namespace mkdata
