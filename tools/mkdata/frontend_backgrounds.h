// The front end's full-screen pictures: 640 x 480 surfaces, each of one dominant colour that
// covers most of it. The logos and the screens' backgrounds carry light diagonal stripes that
// show the picture's scrolling (the logos their name too; the screens draw over all of a
// background, so it carries no words); the endings' closing pictures are scenes under a sky of
// that colour. The dominant colour is the picture's signature: a probe of the presented frame
// tells from it which picture is on screen.
#pragma once

#include <vector>

#include "tools/mkdata/paint.h"

namespace mkdata {

struct FullScreenPicture {
  const char* archive;  // "stg3.dat" or "stg7.dat"
  const char* name;
  Rgba colour;          // the dominant colour, opaque
  const char* caption;  // the logo's name; null for the other pictures
};

// Every full-screen picture of the front end, the logos first.
const std::vector<FullScreenPicture>& FullScreenPictureTable();

// Whether the stripe pattern covers the pixel (x, y): a 6-pixel band every 40 pixels along the
// diagonal, so the pattern wraps at the picture's edges.
constexpr bool OnStripe(int x, int y) { return (x + y) % 40 < 6; }

}  // namespace mkdata
