// "sheets": the 1,000 x 700 grid of the demo data ("demo\\sheet.bmp") as a sheet of 4 x 3 tiles.
// Above, it scrolls sideways under a clip rectangle; below, it turns and shrinks about its centre
// under a second one; on the right a textured band waves and a sorted primitive batch draws a
// triangle over a fan of lines. The checks compare the scrolled picture with the image on both
// sides of every tile seam in view and find nothing outside the clip rectangles.
#include <cstring>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/list_sprite.h"
#include "engine/sprite/primitive.h"
#include "engine/sprite/sheet.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF283040u;
constexpr int32_t kTop[4] = {20, 20, 620, 250};      // the scrolled picture
constexpr int32_t kBottom[4] = {20, 270, 420, 470};  // the turned one
constexpr int32_t kImageTop = 180;                   // image row shown at kTop's top
constexpr RECT kTriangle{470, 300, 600, 440};
constexpr uint32_t kTriangleColour = 0xFFF0C020u;
constexpr int32_t kBareX = 630, kBareY = 475;

VornSheet* sheet = nullptr;
VornListSprite* band = nullptr;
VornPrimitive* shapes = nullptr;
VornPrimitive* lines = nullptr;
std::vector<uint32_t> image;  // the sheet's surface as 0x00RRGGBB
int32_t imageWidth = 0, imageHeight = 0;
int lastFrame = 0;

int32_t Scroll(int frame) { return 30 + (frame * 5) % 360; }

bool ReadImage(std::string* error) {
  VornSurface* surface = sheet->GetSurface();
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!surface ||
      (surface->GetFormat() != D3DFMT_X8R8G8B8 && surface->GetFormat() != D3DFMT_A8R8G8B8) ||
      !surface->Lock(&bits, &pitch)) {
    *error = "the sheet's surface cannot be read";
    return false;
  }
  imageWidth = surface->GetWidth();
  imageHeight = surface->GetHeight();
  image.resize(static_cast<size_t>(imageWidth) * imageHeight);
  for (int32_t y = 0; y < imageHeight; ++y)
    for (int32_t x = 0; x < imageWidth; ++x) {
      uint32_t p;
      std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
      image[static_cast<size_t>(y) * imageWidth + x] = p & 0xFFFFFFu;
    }
  surface->Unlock();
  return true;
}

bool Setup(std::string* error) {
  const std::string file = DataFile("demo\\sheet.bmp");
  sheet = CreateSheet(file.c_str(), 0u, 0u);
  if (!sheet || sheet->GetTilesAcross() != 4 || sheet->GetTilesDown() != 3) {
    *error = "no 4 x 3 sheet from " + file + " (run mkdata into the data folder)";
    return false;
  }
  if (!ReadImage(error)) return false;
  band = CreateListSprite(1, 8, kVornBlendNormal, nullptr);
  band->SetTexture(sheet->GetTile(0, 0)->texture);
  shapes = CreatePrimitive(4, kVornBlendNormal, kVornPrimitiveTriangles);
  lines = CreatePrimitive(16, kVornBlendNormal, kVornPrimitiveLines);
  shapes->SetSortMode(1);
  return true;
}

void Frame(int frame) {
  lastFrame = frame;
  VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  VornGraphics::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  sheet->SetClipRect(kTop);
  sheet->Draw(kTop[0] - Scroll(frame), kTop[1] - kImageTop, 0.0f, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  VornGraphics::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  sheet->SetClipRect(kBottom);
  // Centred on the bottom rectangle's centre (220, 370).
  sheet->DrawRotateScale(220 - 500, 370 - 350, 0.0f, static_cast<uint16_t>(frame * 400), 0.5f, 500,
                         350, 0xFFFFFFFFu, kVornBlendNone);

  // A band of eight sections waving across the right column above the triangle.
  float x[8], y[8], z[8], halfWidth[8];
  uint32_t angle[8], colour[8];
  for (int k = 0; k < 8; ++k) {
    x[k] = 440.0f + 25.0f * k;
    y[k] = 275.0f + 6.0f * VornMath::Sin(static_cast<VornAngle>(k * 8192 + frame * 1024));
    z[k] = 0.0f;
    halfWidth[k] = 12.0f;
    angle[k] = 0;
    colour[k] = 0xFFFFFFFFu;
  }
  const int32_t source[4] = {0, 0, 200, 100};
  band->ResetBuffer();
  band->Set(x, y, z, halfWidth, angle, colour, source);
  band->Rendering();

  VornGraphics::SetTexture(nullptr, 0);
  shapes->ResetBuffer();
  lines->ResetBuffer();
  const float l = kTriangle.left, t = kTriangle.top, r = kTriangle.right, b = kTriangle.bottom;
  const VornPrimitivePoint triangle[3] = {
      {l, t, kTriangleColour, 0, 0}, {r, t, kTriangleColour, 0, 0}, {l, b, kTriangleColour, 0, 0}};
  shapes->PushTriangle(triangle, 10.0f);
  const VornPrimitivePoint back[3] = {
      {l, b, 0xFF2060F0u, 0, 0}, {r, t, 0xFF2060F0u, 0, 0}, {r, b, 0xFF2060F0u, 0, 0}};
  shapes->PushTriangle(back, 20.0f);
  for (int k = 0; k < 8; ++k) {
    const VornPrimitivePoint segment[2] = {{r + 10, b, 0xFFFFFFFFu, 0, 0},
                                           {r + 10 - 12.0f * k, b - 130.0f, 0xFF80FF80u, 0, 0}};
    lines->PushLine(segment, 0.0f);
  }
  shapes->Rendering();
  lines->Rendering();
}

void Check(Problems* problems) {
  // The scrolled picture: image (ix, iy) lies at screen (left - scroll + ix, top - 180 + iy).
  const int32_t originX = kTop[0] - Scroll(lastFrame), originY = kTop[1] - kImageTop;
  int seams = 0;
  for (int32_t seam = 256; seam < imageWidth; seam += 256) {
    for (int32_t ix : {seam - 1, seam}) {
      const int32_t sx = originX + ix;
      if (sx < kTop[0] || sx >= kTop[2]) continue;
      ++seams;
      for (int32_t iy : {200, 255, 256, 300}) {
        const std::string name =
            "image pixel (" + std::to_string(ix) + ", " + std::to_string(iy) + ")";
        ExpectPixel(problems, name.c_str(), sx, originY + iy,
                    image[static_cast<size_t>(iy) * imageWidth + ix]);
      }
    }
  }
  if (seams == 0) problems->push_back("no vertical seam in view");
  // Across the horizontal seam between tile rows 0 and 1.
  for (int32_t iy : {255, 256}) {
    const int32_t ix = kTop[0] + 100 - originX;
    ExpectPixel(problems, "row seam", kTop[0] + 100, originY + iy,
                image[static_cast<size_t>(iy) * imageWidth + ix]);
  }
  // Nothing outside the clip rectangles, something inside the turned one.
  const uint32_t bare = kClear & 0xFFFFFFu;
  ExpectPixel(problems, "left of the top clip", kTop[0] - 1, 100, bare);
  ExpectPixel(problems, "above the top clip", 300, kTop[1] - 1, bare);
  ExpectPixel(problems, "below the top clip", 300, kTop[3], bare);
  ExpectPixel(problems, "right of the top clip", kTop[2], 100, bare);
  ExpectPixel(problems, "left of the bottom clip", kBottom[0] - 1, 370, bare);
  ExpectPixel(problems, "right of the bottom clip", kBottom[2], 370, bare);
  if (BackBufferPixel(220, 370) == bare) problems->push_back("no turned picture");
  ExpectPixel(problems, "triangle", kTriangle.left + 20, kTriangle.top + 20,
              kTriangleColour & 0xFFFFFFu);
  ExpectPixel(problems, "bare background", kBareX, kBareY, bare);
}

template <class T>
void Drop(T** object) {
  if (*object) (*object)->Release();
  *object = nullptr;
}

void Teardown() {
  Drop(&sheet);
  Drop(&band);
  Drop(&shapes);
  Drop(&lines);
  image.clear();
}

}  // namespace

Demo SheetsDemo() { return {"sheets", kClear, Setup, Frame, Check, Teardown}; }

}  // namespace vorndemo
