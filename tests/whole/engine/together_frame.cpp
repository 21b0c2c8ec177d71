// The cells, left to right and top to bottom (column, row):
//   (0, 0) sprite batch      (1, 0) 2D primitives   (2, 0) band           (3, 0) sheet
//   (0, 1) lock target       (1, 1) ZFD font        (2, 1) GDI-built font (3, 1) text effect
//   (0, 2) ZSF scene         (1, 2) shape model     (2, 2) skinned X model (3, 2) pixel shader
//   (0, 3) height field      (1, 3) particles       (2, 3) 3D primitives  (3, 3) left bare
// The 2D objects are placed in their cells by coordinates; each 3D object is drawn through a
// viewport of its cell (aspect 4 / 3, like the screen), so a world point that a camera puts on
// the screen centre lands on the cell's centre (left + 80, top + 60). The 3D objects are unlit
// in one flat colour each, so whatever covers the centre pixel has that colour.
#include "whole/engine/together_frame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/perticle.h"
#include "engine/scene/primitive3d.h"
#include "engine/scene/scene.h"
#include "engine/scene/shader.h"
#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_fx.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/list_sprite.h"
#include "engine/sprite/primitive.h"
#include "engine/sprite/sheet.h"
#include "engine/sprite/sprite.h"
#include "engine/sprite/target.h"

namespace together {
namespace {

constexpr uint32_t kClear = 0xFF203040u;
constexpr int32_t kCellWidth = 160, kCellHeight = 120;

constexpr uint32_t kSpriteColour = 0xFFE04020u;
constexpr uint32_t kPrimitiveColour = 0xFF20C060u;
constexpr uint32_t kBandColour = 0xFFC0A0F0u;
constexpr uint32_t kTargetColour = 0xFF10F0E0u;
constexpr uint32_t kTargetValue = 0x5A3C1E0Fu;  // written into the target texture's texel (5, 3)
constexpr uint32_t kZfdColour = 0xFFFFD040u;
constexpr uint32_t kGdiColour = 0xFF80FF80u;
constexpr uint32_t kFxColour = 0xFFFF80C0u;
constexpr uint32_t kSceneBoxColour = 0xFFC06020u;  // the demo scene's box texture
constexpr uint32_t kShapeColour = 0xFF3080E0u;
constexpr float kArmColour[4] = {0.9f, 0.7f, 0.3f, 1.0f};
constexpr float kShaderColour[4] = {0.8f, 0.2f, 0.6f, 1.0f};  // the pixel shader's c2
constexpr uint32_t kFieldColour = 0xFF60A040u;
constexpr uint32_t kParticleColour = 0xFF404000u;  // added to the clear colour
constexpr uint32_t kPrimitive3DColour = 0xFFF0F020u;

// The demo scene at time 0: its camera looks along +z from (0, 8, -20) with 60 degrees of view;
// the box's front face (z = -1, x from -1 to 1, y from 0 to 2) covers full-screen rows 371 to
// 415 around the centre column, so a cell's row 98 (full-screen 392) lies on it.
constexpr int32_t kSceneBoxX = 80, kSceneBoxY = 98;

// The text effect's string and rectangle: a filled square glyph whose centre is inked.
constexpr const char* kFxText = "■■";
constexpr RECT kFxRect{500, 150, 620, 200};

VornTexture* white = nullptr;
VornSprite* sprite = nullptr;
VornPrimitive* primitive = nullptr;
VornListSprite* band = nullptr;
VornSheet* sheet = nullptr;
uint32_t sheetPixel = 0;  // the sheet picture's texel shown at the checked pixel
VornTarget* target = nullptr;
VornTexture* targetTexture = nullptr;
uint32_t targetReadBack = 0;
VornFontSprite* zfdFont = nullptr;
VornFontSprite* gdiFont = nullptr;
VornFontFx* fx = nullptr;
VornScene* scene = nullptr;
VornCamera* camera = nullptr;
VornCamera* fieldCamera = nullptr;
VornModel* shape = nullptr;
VornModel* arm = nullptr;
VornModel* shaded = nullptr;
VornPixelShader* pixelShader = nullptr;
VornSurface* heightMap = nullptr;
VornModel* field = nullptr;
VornPerticle* particles = nullptr;
VornPrimitive3D* primitive3D = nullptr;

// A glyph drawn one to one into a cell-sized rectangle: the character, where its cell goes and
// the pixel that shows one of its opaque white texels.
struct GlyphShot {
  char ch[3] = {};
  RECT dest{};
  int32_t x = 0, y = 0;
};
GlyphShot zfdShot, gdiShot;

int32_t CellLeft(int column) { return column * kCellWidth; }
int32_t CellTop(int row) { return row * kCellHeight; }
RECT Cell(int column, int row) {
  return RECT{CellLeft(column), CellTop(row), CellLeft(column) + kCellWidth,
              CellTop(row) + kCellHeight};
}

template <class T>
void Drop(T** object) {
  if (*object) (*object)->Release();
  *object = nullptr;
}

std::string EngineName(const std::string& folder, const char* name) { return folder + "\\" + name; }

VornTexture* SolidTexture(uint32_t argb) {
  VornTexture* t = CreateTexture(16, 16, 1, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!t || !t->IsValid() || t->GetFormat() != D3DFMT_A8R8G8B8 || !t->Lock(&bits, &pitch)) return t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &argb, 4);
  t->Unlock();
  t->Update();
  return t;
}

// The first character of `candidates` with an opaque white texel in its glyph cell, not on
// the cell's border; the glyph goes one to one into a cell-sized rectangle at (x, y).
bool AimGlyph(VornFontSprite* font, const char* candidates, int32_t x, int32_t y, GlyphShot* shot) {
  for (const char* p = candidates; p[0] && p[1]; p += 2) {
    const uint16_t code =
        static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
    const int32_t index = font->CodeToIndex(code);
    if (index < 0) continue;
    const VornFontGlyph& g = font->GetGlyph(index);
    if (g.sheet < 0 || g.sheet >= font->GetSheetCount()) continue;
    VornTexture* texture = font->GetSheetSprite(g.sheet)->GetTexture(0);
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!texture || texture->GetFormat() != D3DFMT_A8R8G8B8 || !texture->Lock(&bits, &pitch))
      continue;
    bool found = false;
    for (int32_t v = g.top + 1; v < g.bottom - 1 && !found; ++v)
      for (int32_t u = g.left + 1; u < g.right - 1 && !found; ++u) {
        uint32_t texel;
        std::memcpy(&texel, static_cast<uint8_t*>(bits) + v * pitch + u * 4, 4);
        if (texel != 0xFFFFFFFFu) continue;
        found = true;
        shot->ch[0] = p[0];
        shot->ch[1] = p[1];
        shot->dest = RECT{x, y, x + g.right - g.left, y + g.bottom - g.top};
        shot->x = x + u - g.left;
        shot->y = y + v - g.top;
      }
    texture->Unlock();
    if (found) return true;
  }
  return false;
}

void Paint(VornMesh* mesh, uint32_t argb) {
  D3DMATERIAL8 m{};
  m.Diffuse = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f, 1.0f};
  m.Ambient = m.Diffuse;
  for (VornObject* o = mesh->materials.GetTop(); o; o = o->GetNext())
    static_cast<VornMaterial*>(o)->SetMaterial(&m);
  mesh->shaderDesc.color = VS_COLOR_DIFFUSE;
  mesh->CreateBuffer(nullptr);
}

void PaintModel(VornModel* model, uint32_t argb) {
  for (VornObject* o = model->meshes.GetTop(); o; o = o->GetNext())
    Paint(static_cast<VornMesh*>(o), argb);
}

// The text effect's characters keep their natural size and the effect's colour.
int Hold(VornFontFxParam* p) {
  p->scaleX = p->scaleY = 1.0f;
  p->colour = kFxColour;
  return 0;
}

// The scene keeps its archive name in 64 bytes and the engine opens it from the executable's
// folder: name it relative to that folder.
std::string SceneArchive(const std::string& dataFolder) {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  const std::filesystem::path relative =
      std::filesystem::relative(dataFolder, exe.parent_path(), failed);
  const std::string prefix = failed || relative == "." ? "" : relative.string() + "\\";
  return prefix + "demo\\scenes\\textures.dat";
}

bool Make2D(const std::string& data, std::string* error) {
  white = SolidTexture(0xFFFFFFFFu);
  sprite = CreateSprite(4, 1, kVornBlendNormal, nullptr);
  primitive = CreatePrimitive(4, kVornBlendNormal, kVornPrimitiveTriangles);
  band = CreateListSprite(1, 4, kVornBlendNormal, nullptr);
  if (!white || !white->IsValid() || !sprite || sprite->IsBroken() || !primitive || !band) {
    *error = "no texture, sprite, primitive or band batch";
    return false;
  }
  sprite->SetTexture(white, 0);
  band->SetTexture(white);

  sheet = CreateSheet(EngineName(data, "demo\\sheet.bmp").c_str(), 0u, 0u);
  VornSurface* surface = sheet ? sheet->GetSurface() : nullptr;
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!surface || surface->GetWidth() < 400 || surface->GetHeight() < 300 ||
      (surface->GetFormat() != D3DFMT_X8R8G8B8 && surface->GetFormat() != D3DFMT_A8R8G8B8) ||
      !surface->Lock(&bits, &pitch)) {
    *error = "no sheet from demo\\sheet.bmp in " + data;
    return false;
  }
  // The sheet is drawn with picture (100, 100) at the cell's (10, 10): cell pixel (80, 60)
  // shows picture texel (170, 150).
  std::memcpy(&sheetPixel, static_cast<uint8_t*>(bits) + 150 * pitch + 170 * 4, 4);
  sheetPixel &= 0xFFFFFFu;
  surface->Unlock();

  target = CreateTarget();
  targetTexture = CreateTexture(16, 16, 1, nullptr);
  if (!target || !targetTexture || !targetTexture->IsValid()) {
    *error = "no lock target or its texture";
    return false;
  }
  target->Set(kVornTargetBackBuffer, nullptr, kVornTargetTexture, targetTexture);

  zfdFont =
      CreateFontSprite(EngineName(data, "demo\\fonts\\gothic24.zfd").c_str(),
                       EngineName(data, "demo\\fonts\\gothic24.dat").c_str(), TRUE, 64, nullptr);
  VornFontBuffer* buffer = CreateFontBuffer(static_cast<const char*>(nullptr));
  buffer->AddBuffer("■", 2);
  buffer->Compact();
  gdiFont = CreateFontSprite(buffer, 64, TRUE, "ＭＳ ゴシック", 24, FALSE, nullptr);
  buffer->Release();
  if (!zfdFont || zfdFont->GetSheetCount() == 0 || !gdiFont || gdiFont->GetSheetCount() == 0) {
    *error = "no ZFD font from demo\\fonts\\gothic24.zfd or no GDI-built font";
    return false;
  }
  if (!AimGlyph(zfdFont, "ＨＩＬＴＥあいうえおアイウ", CellLeft(1) + 60, CellTop(1) + 40,
                &zfdShot) ||
      !AimGlyph(gdiFont, "■", CellLeft(2) + 60, CellTop(1) + 40, &gdiShot)) {
    *error = "no opaque glyph texel in either font";
    return false;
  }
  fx = CreateFontFx(gdiFont, Hold, Hold, Hold);
  if (!fx) {
    *error = "no text effect";
    return false;
  }
  fx->SetString(kFxText, &kFxRect);
  return true;
}

// The arm's X file names its picture "arm.bmp", which the loader looks for in the executable's
// folder: the demo data's picture goes there.
bool CopyArmPicture(const std::string& data, std::string* error) {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed)
    std::filesystem::copy_file(std::filesystem::path(data) / "demo/models/arm.bmp",
                               exe.parent_path() / "arm.bmp",
                               std::filesystem::copy_options::overwrite_existing, failed);
  if (failed) *error = "the arm's picture cannot be put beside the executable";
  return !failed;
}

// The demo data's two-bone arm at time 60, a key time of every track: the lower bone's centre
// line at height h above its joint sits, in the upper bone's frame, at (0.5, 1.5 (2 + h)); the
// upper bone turns that by -45 degrees about z and lifts it by 0.5. For h = 1 that is
// (5 cos 45, 4 cos 45 + 0.5) = (3.5355, 3.3284) on the front face z = -0.5: the model stands
// there negated, so the point lies on the camera's line of sight. Unlit, in one colour.
constexpr float kArmTime = 60.0f;
constexpr float kArmPosition[3] = {-3.5355339f, -3.3284271f, 0.0f};

bool MakeArm(const std::string& data, std::string* error) {
  if (!CopyArmPicture(data, error)) return false;
  arm = CreateModel(EngineName(data, "demo\\models\\arm.x").c_str(), nullptr);
  if (!arm || arm->meshes.GetCount() != 1 || arm->animations.GetCount() == 0) {
    *error = "the skinned arm did not load from demo\\models\\arm.x";
    return false;
  }
  arm->SetColorMode(VS_COLOR_DIFFUSE, -1);
  arm->SetDiffuse(kArmColour[3], kArmColour[0], kArmColour[1], kArmColour[2], -1);
  arm->RebuildShader(-1);
  arm->SetPosition(kArmPosition[0], kArmPosition[1], kArmPosition[2]);
  return true;
}

bool Make3D(const std::string& data, std::string* error) {
  scene =
      LoadScene(EngineName(data, "demo\\scenes\\scene.zsf").c_str(), SceneArchive(data).c_str());
  if (!scene || !scene->cameraItem) {
    *error = "the demo scene did not load";
    return false;
  }
  camera = CreateCamera();
  fieldCamera = CreateCamera();
  shape = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  shaded = CreateModel(1.5f, 1.5f, 1.5f, 12, 16, nullptr);
  pixelShader = CreatePixelShader();
  heightMap = CreateSurface(EngineName(data, "demo\\models\\height.bmp").c_str(),
                            kVornSurfaceA8R8G8B8, 0, nullptr);
  particles = CreatePerticle(4, kVornBlendAdd);
  primitive3D = CreatePrimitive3D(4, kVornBlendNone);
  if (!camera || !fieldCamera || !shape || !shaded || !pixelShader || !heightMap ||
      !heightMap->IsValid() || !particles || !primitive3D) {
    *error = "no camera, shape, pixel shader, height map or 3D batch";
    return false;
  }
  if (!pixelShader->CreateFromMemory("ps.1.1\nmov r0, c2\n")) {
    *error = "the pixel shader did not assemble";
    return false;
  }
  field = CreateModel(heightMap, 4, 32.0f, 32.0f, 6.0f, 4, nullptr);
  if (!field || field->GetMeshCount() != 16) {
    *error = "no 4 x 4 height field from demo\\models\\height.bmp";
    return false;
  }
  if (!MakeArm(data, error)) return false;
  PaintModel(shape, kShapeColour);
  PaintModel(field, kFieldColour);
  shaded->SetPixelShaderConstant(2, 1, kShaderColour, -1);
  for (VornCamera* c : {camera, fieldCamera}) c->SetPerspective(60.0f, 1.0f, 200.0f, 0.0f);
  const VornVector eye(0, 0, -10), origin(0, 0, 0), high(0, 30, -30);
  camera->LookAt(&eye, &origin, nullptr);
  camera->UpdateView();
  fieldCamera->LookAt(&high, &origin, nullptr);
  fieldCamera->UpdateView();
  return true;
}

// Stage 0 for the 2D objects: texture times diffuse, colour and alpha.
void TexturedStage() {
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// Stage 0 for the untextured ones: the diffuse colour and alpha alone.
void DiffuseStage() {
  VornGraphics::SetTexture(nullptr, 0);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void PointFilter(bool point) {
  const uint32_t f = point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, f);
  VornGraphics::SetTextureStageState(0, D3DTSS_MINFILTER, f);
}

void Draw2D() {
  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  TexturedStage();
  const RECT whole{0, 0, 16, 16};
  const RECT square{CellLeft(0) + 20, CellTop(0) + 20, CellLeft(0) + 140, CellTop(0) + 100};
  sprite->ResetBuffer();
  sprite->DrawSquare(&square, 0.0f, &whole, kSpriteColour, 1);
  sprite->Rendering();

  DiffuseStage();
  const float l = static_cast<float>(CellLeft(1) + 20), t = static_cast<float>(CellTop(0) + 20),
              r = static_cast<float>(CellLeft(1) + 140), b = static_cast<float>(CellTop(0) + 100);
  const VornPrimitivePoint upper[3] = {{l, t, kPrimitiveColour, 0, 0},
                                       {r, t, kPrimitiveColour, 0, 0},
                                       {l, b, kPrimitiveColour, 0, 0}};
  const VornPrimitivePoint lower[3] = {{l, b, kPrimitiveColour, 0, 0},
                                       {r, t, kPrimitiveColour, 0, 0},
                                       {r, b, kPrimitiveColour, 0, 0}};
  primitive->ResetBuffer();
  primitive->PushTriangle(upper, 0.0f);
  primitive->PushTriangle(lower, 0.0f);
  primitive->Rendering();

  // A straight band of four sections along the cell's middle row, 40 pixels thick.
  TexturedStage();
  float x[4], y[4], z[4] = {}, halfWidth[4];
  uint32_t angle[4] = {}, colour[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = static_cast<float>(CellLeft(2) + 20 + 40 * k);
    y[k] = static_cast<float>(CellTop(0) + 60);
    halfWidth[k] = 20.0f;
    colour[k] = kBandColour;
  }
  const int32_t source[4] = {0, 0, 16, 16};
  band->ResetBuffer();
  band->Set(x, y, z, halfWidth, angle, colour, source);
  band->Rendering();

  PointFilter(true);
  const int32_t clip[4] = {CellLeft(3) + 10, CellTop(0) + 10, CellLeft(3) + 150, CellTop(0) + 110};
  sheet->SetClipRect(clip);
  sheet->Draw(clip[0] - 100, clip[1] - 100, 0.0f, 0xFFFFFFFFu, kVornBlendNone);

  TexturedStage();
  zfdFont->ResetBuffer();
  zfdFont->DrawChar(zfdShot.ch, &zfdShot.dest, 0.0f, kZfdColour);
  zfdFont->Rendering();
  gdiFont->ResetBuffer();
  gdiFont->DrawChar(gdiShot.ch, &gdiShot.dest, 0.0f, kGdiColour);
  gdiFont->Rendering();
  PointFilter(false);
  // The effect queues into the GDI font's batches (emptied first).
  fx->SetTime(0.0f);
  fx->Update();
  fx->Draw();
  fx->Rendering();
}

void Viewport(int column, int row) {
  const RECT cell = Cell(column, row);
  VornGraphics::SetViewport(&cell);
}

void Draw3D() {
  VornGraphics::SetRenderState(D3DRS_LIGHTING, FALSE);
  TexturedStage();
  Viewport(0, 2);
  scene->Update(0.0f);
  scene->DrawLayer();

  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_ZENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DiffuseStage();
  camera->Apply();
  Viewport(1, 2);
  shape->ResetPose();
  shape->Yaw(5000);
  shape->Pitch(3000);
  shape->UpdateMatrix(0.0f);
  shape->Render();

  Viewport(2, 2);
  arm->UpdateMatrix(kArmTime);
  arm->Render();

  Viewport(3, 2);
  shaded->UpdateMatrix(0.0f);
  VornGraphics::SetPixelShader(pixelShader);
  shaded->Render();
  VornGraphics::SetPixelShader<VornPixelShader>(nullptr);

  fieldCamera->Apply();
  Viewport(0, 3);
  field->UpdateMatrix(0.0f);
  field->Render();

  camera->Apply();
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Viewport(1, 3);
  particles->ResetBuffer();
  particles->Set(0.0f, 0.0f, 0.0f, 2.0f, 2.0f, nullptr, kParticleColour);
  particles->Rendering();

  // A triangle round the origin in the plane z = 0 (the batch moves x and y by -0.5).
  Viewport(2, 3);
  VornVertex3D triangle[3] = {};
  const float corners[3][2] = {{-3, -3}, {0, 3}, {3, -3}};
  for (int k = 0; k < 3; ++k) {
    triangle[k].x = corners[k][0];
    triangle[k].y = corners[k][1];
    triangle[k].color = kPrimitive3DColour;
  }
  primitive3D->ResetBuffer();
  primitive3D->PushPrimitive(triangle, 3);
  primitive3D->Rendering();

  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const RECT screen{0, 0, 640, 480};
  VornGraphics::SetViewport(&screen);
}

// Paints the lock target's cell through the back buffer's recorded pointer and writes one value
// into the target texture's system-memory copy, then reads it back through a lock of its own.
void WriteThroughTarget() {
  if (target->BeginFirst()) {
    const VornTargetLock& lock = target->GetFirstLock();
    if (lock.format == D3DFMT_X8R8G8B8 || lock.format == D3DFMT_A8R8G8B8)
      for (int32_t y = CellTop(1) + 20; y < CellTop(1) + 100; ++y)
        for (int32_t x = CellLeft(0) + 20; x < CellLeft(0) + 140; ++x)
          std::memcpy(static_cast<uint8_t*>(lock.bits) + y * lock.pitch + x * 4, &kTargetColour, 4);
    target->EndFirst();
  }
  targetReadBack = 0;
  if (target->Begin()) {
    const VornTargetLock& lock = target->GetSecondLock();
    if (lock.format == D3DFMT_A8R8G8B8 && lock.width == 16 && lock.height == 16)
      std::memcpy(static_cast<uint8_t*>(lock.bits) + 3 * lock.pitch + 5 * 4, &kTargetValue, 4);
    target->End();
  }
  void* bits = nullptr;
  int32_t pitch = 0;
  if (targetTexture->Lock(&bits, &pitch)) {
    std::memcpy(&targetReadBack, static_cast<uint8_t*>(bits) + 3 * pitch + 5 * 4, 4);
    targetTexture->Unlock();
  }
}

uint32_t Pixel(int32_t x, int32_t y) {
  void* bits = nullptr;
  int32_t pitch = 0;
  const D3DFORMAT format = VornGraphics::GetBackBufferFormat();
  if ((format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) ||
      !VornGraphics::LockBackBuffer(&bits, &pitch))
    return 0xFFFFFFFFu;
  uint32_t p = 0;
  std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
  VornGraphics::UnlockBackBuffer();
  return p & 0xFFFFFFu;
}

uint32_t Added(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    out |= (s > 255 ? 255 : s) << shift;
  }
  return out;
}

uint32_t Packed(const float rgba[4]) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c)
    out |= static_cast<uint32_t>(std::lround(rgba[c] * 255.0f)) << (16 - 8 * c);
  return out;
}

void Expect(Problems* problems, const char* what, int32_t x, int32_t y, uint32_t want,
            int tolerance = 0) {
  want &= 0xFFFFFFu;
  const uint32_t got = Pixel(x, y);
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                 static_cast<int>((want >> shift) & 0xFF)) > tolerance) {
      char line[160];
      std::snprintf(line, sizeof line, "%s (%d, %d): 0x%06X, expected 0x%06X", what, x, y, got,
                    want);
      problems->push_back(line);
      return;
    }
}

}  // namespace

bool Setup(const std::string& dataFolder, std::string* error) {
  if (VornGraphics::GetBackBufferFormat() != D3DFMT_X8R8G8B8 &&
      VornGraphics::GetBackBufferFormat() != D3DFMT_A8R8G8B8) {
    *error = "the back buffer is not 32-bit";
    return false;
  }
  return Make2D(dataFolder, error) && Make3D(dataFolder, error);
}

void DrawFrame() {
  VornGraphics::BeginScene();
  VornGraphics::Clear(kClear);
  Draw2D();
  Draw3D();
  VornGraphics::EndScene();
  WriteThroughTarget();
}

Problems Check() {
  Problems p;
  const int32_t cx = kCellWidth / 2, cy = kCellHeight / 2;
  Expect(&p, "sprite", CellLeft(0) + cx, CellTop(0) + cy, kSpriteColour);
  Expect(&p, "2D primitive", CellLeft(1) + cx, CellTop(0) + cy, kPrimitiveColour);
  Expect(&p, "band", CellLeft(2) + cx, CellTop(0) + cy, kBandColour);
  Expect(&p, "sheet", CellLeft(3) + cx, CellTop(0) + cy, sheetPixel);
  Expect(&p, "lock target (back buffer)", CellLeft(0) + cx, CellTop(1) + cy, kTargetColour);
  if (targetReadBack != kTargetValue) {
    char line[96];
    std::snprintf(line, sizeof line, "lock target (texture): read back 0x%08X, wrote 0x%08X",
                  targetReadBack, kTargetValue);
    p.push_back(line);
  }
  Expect(&p, "ZFD font", zfdShot.x, zfdShot.y, kZfdColour);
  Expect(&p, "GDI-built font", gdiShot.x, gdiShot.y, kGdiColour);
  // The effect's first character: its glyph box at the rectangle's corner, the glyph's black box
  // wide and the font's size high; a filled square is inked at its centre.
  int32_t a = 0, size = 0;
  uint32_t b = 0;
  gdiFont->GetCharInfo(kFxText, &a, &b, nullptr);
  gdiFont->GetFontSize(&size);
  Expect(&p, "text effect", kFxRect.left + static_cast<int32_t>(b) / 2, kFxRect.top + size / 2,
         kFxColour);
  Expect(&p, "scene", CellLeft(0) + kSceneBoxX, CellTop(2) + kSceneBoxY, kSceneBoxColour);
  Expect(&p, "shape model", CellLeft(1) + cx, CellTop(2) + cy, kShapeColour, 1);
  Expect(&p, "skinned X model", CellLeft(2) + cx, CellTop(2) + cy, Packed(kArmColour), 1);
  Expect(&p, "pixel-shaded mesh", CellLeft(3) + cx, CellTop(2) + cy, Packed(kShaderColour), 1);
  Expect(&p, "height field", CellLeft(0) + cx, CellTop(3) + cy, kFieldColour, 1);
  Expect(&p, "particle", CellLeft(1) + cx, CellTop(3) + cy, Added(kClear, kParticleColour));
  Expect(&p, "3D primitive", CellLeft(2) + cx, CellTop(3) + cy, kPrimitive3DColour);
  Expect(&p, "bare cell", CellLeft(3) + cx, CellTop(3) + cy, kClear);
  return p;
}

void Teardown() {
  Drop(&fx);
  Drop(&zfdFont);
  Drop(&gdiFont);
  Drop(&sprite);
  Drop(&primitive);
  Drop(&band);
  Drop(&sheet);
  Drop(&target);
  Drop(&targetTexture);
  Drop(&white);
  Drop(&scene);
  Drop(&shape);
  Drop(&arm);
  Drop(&shaded);
  Drop(&field);
  Drop(&heightMap);
  Drop(&pixelShader);
  Drop(&particles);
  Drop(&primitive3D);
  Drop(&camera);
  Drop(&fieldCamera);
}

const std::vector<std::string>& ExpectedBanners() {
  static const std::vector<std::string> banners = {
      "Initialize Sprite", "Initialize Scene",     "Initialize ListSprite", "Initialize FontSprite",
      "Initialize FontFx", "Initialize Primitive", "Initialize Primitive",  "Initialize Perticle",
      "Destroy Perticle",  "Destroy Primitive",    "Destroy Primitive",     "Destroy Sheet",
      "Destroy FontFx",    "Destroy FontSprite",   "Destroy Font",          "Destroy ListSprite",
      "Destroy Sprite",    "Destroy Scene",        "Destroy Model",         "Destroy Surface",
      "Destroy Texture"};
  return banners;
}

}  // namespace together
