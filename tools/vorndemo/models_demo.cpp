// "models": built-in shapes drawn as models, then the whole scene again through a mirror at
// x = 0. The camera stands at (0, 0, -10) looking along +z (60 degrees of view, aspect 4 / 3);
// every object lies left of the centre, so its mirror image lies right of it and the image of
// pixel (x, y) is pixel (639 - x, y). The light has no x part, so the mirror keeps every colour.
// Objects: a lit ellipsoid, a lit box, a hemisphere-lit horizontal plane, a fogged row of
// billboards in the material colour, a box with a half red, half white texture, an ellipsoid
// shaded through a two-band toon ramp, and the bounding boxes of the first ellipsoid and box.
// One pixel per object is worked out here, in the plain and in the mirrored picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF102030u;
constexpr float kAmbient = 0.1f;
constexpr float kSky[3] = {1.0f, 0.9f, 0.8f};     // light 0
constexpr float kGround[3] = {0.2f, 0.3f, 0.1f};  // light 1: the hemisphere's lower colour
constexpr float kLightDirection[3] = {0.0f, -0.5f, 0.8f};
constexpr float kBallColour[3] = {0.9f, 0.4f, 0.3f};
constexpr float kBoxColour[3] = {0.3f, 0.6f, 0.9f};
constexpr float kPlaneColour[3] = {0.6f, 0.8f, 0.5f};
constexpr float kBillboardColour[3] = {0.2f, 0.9f, 0.4f};
constexpr float kFogStart = 8.0f, kFogEnd = 30.0f;
constexpr uint32_t kFogColour = 0x808080u;
constexpr uint32_t kBoxLines = 0xFFFFFF00u;
constexpr int kBillboards = 3;
constexpr float kTexturedBoxColour[3] = {0.8f, 0.9f, 1.0f};
constexpr float kToonColour[3] = {0.9f, 0.6f, 0.2f};
constexpr uint32_t kToonDark = 0x404040u;
constexpr int kTextureSize = 16;

VornCamera* camera = nullptr;
VornModel* ball = nullptr;
VornModel* box = nullptr;
VornModel* plane = nullptr;
VornModel* billboards[kBillboards] = {};
VornModel* texturedBox = nullptr;
VornModel* toonBall = nullptr;
VornTexture* halves = nullptr;  // left half red, right half white
VornTexture* ramp = nullptr;    // left half dark grey, right half white
int lastFrame = 0;

// The row of billboards recedes to the left, clear of the ellipsoid on screen.
float BillboardX(int i) { return -7.0f - 2.0f * static_cast<float>(i); }
float BillboardZ(int i) { return 6.0f * static_cast<float>(i); }

VornMesh* MeshOf(VornModel* model) { return static_cast<VornMesh*>(model->meshes.GetTop()); }

// The mesh's colour mode, fog and material colour; the shader is built again.
void Style(VornModel* model, uint32_t color, uint32_t fog, const float rgb[3]) {
  VornMesh* mesh = MeshOf(model);
  mesh->shaderDesc.color = color;
  mesh->shaderDesc.fog = fog;
  D3DMATERIAL8 m{};
  m.Diffuse = {rgb[0], rgb[1], rgb[2], 1.0f};
  static_cast<VornMaterial*>(mesh->materials.GetTop())->SetMaterial(&m);
  mesh->CreateBuffer(nullptr);
}

// A 32-bit texture whose left half is `left` and right half `right`; null when none is had.
VornTexture* TwoHalves(uint32_t left, uint32_t right) {
  VornTexture* texture = CreateTexture(kTextureSize, kTextureSize, 1, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!texture || !texture->IsValid() || texture->GetFormat() != D3DFMT_A8R8G8B8 ||
      !texture->Lock(&bits, &pitch)) {
    if (texture) texture->Release();
    return nullptr;
  }
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const uint32_t pixel = 0xFF000000u | (x < kTextureSize / 2 ? left : right);
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &pixel, 4);
    }
  texture->Unlock();
  texture->Update();
  return texture;
}

void Textured(VornModel* model, VornTexture* texture) {
  static_cast<VornMaterial*>(MeshOf(model)->materials.GetTop())->SetTexture(texture, 0);
}

// Stage 0: the vertex colour alone, or times the texture.
void Stage(bool textured) {
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP,
                                     textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // A ramp coordinate of 1 (light straight on) must not wrap round to the dark band.
  const uint32_t address = textured ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  VornGraphics::SetTextureStageState(0, D3DTSS_ADDRESSU, address);
  VornGraphics::SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

VornVector Light() {
  VornVector d(kLightDirection[0], kLightDirection[1], kLightDirection[2]);
  d.NormalizeSelf();
  return d;
}

bool Setup(std::string* error) {
  camera = CreateCamera();
  ball = CreateModel(1.0f, 1.0f, 1.0f, 15, 24, nullptr);
  box = CreateModel(1.6f, 1.6f, 1.6f, nullptr);
  plane = CreateModelPlaneXZ(3.0f, 3.0f, 4, 4, 1.0f, nullptr);
  for (VornModel*& b : billboards) b = CreateModel(1.2f, 1.2f, nullptr);
  texturedBox = CreateModel(1.2f, 1.2f, 1.2f, nullptr);
  toonBall = CreateModel(0.9f, 0.9f, 0.9f, 15, 24, nullptr);
  halves = TwoHalves(0xFF0000u, 0xFFFFFFu);
  ramp = TwoHalves(kToonDark, 0xFFFFFFu);
  if (!halves || !ramp) {
    *error = "no 32-bit texture for the models";
    return false;
  }
  for (VornModel* m :
       {ball, box, plane, billboards[0], billboards[1], billboards[2], texturedBox, toonBall})
    if (!camera || !m || !MeshOf(m) || !MeshOf(m)->vertexBuffer) {
      *error = "a camera or a model could not be created (see the log)";
      return false;
    }
  Style(ball, VS_COLOR_LIGHT, VS_FOG_NONE, kBallColour);
  Style(box, VS_COLOR_LIGHT, VS_FOG_NONE, kBoxColour);
  Style(plane, VS_COLOR_HEMISPHERE, VS_FOG_NONE, kPlaneColour);
  for (VornModel* b : billboards) Style(b, VS_COLOR_DIFFUSE, VS_FOG_LINEAR, kBillboardColour);
  Style(texturedBox, VS_COLOR_LIGHT, VS_FOG_NONE, kTexturedBoxColour);
  Textured(texturedBox, halves);
  MeshOf(toonBall)->shaderDesc.texture = VS_TEXTURE_TOON_UV;
  Style(toonBall, VS_COLOR_DIFFUSE, VS_FOG_NONE, kToonColour);
  Textured(toonBall, ramp);
  texturedBox->SetPosition(-1.2f, -4.2f, 0.0f);
  toonBall->SetPosition(-6.5f, 0.2f, 0.0f);
  ball->SetPosition(-3.0f, 1.6f, 0.0f);
  box->SetPosition(-3.0f, -1.6f, 0.0f);
  plane->SetPosition(-6.0f, -3.0f, 1.0f);
  for (int i = 0; i < kBillboards; ++i)
    billboards[i]->SetPosition(BillboardX(i), 3.6f, BillboardZ(i));
  camera->SetPerspective(60.0f, 1.0f, 100.0f, 0.0f);
  const VornVector eye(0, 0, -10), target(0, 0, 0);
  camera->LookAt(&eye, &target, nullptr);
  camera->UpdateView();
  VornVector d = Light();
  VornLight::SetDirection(0, &d);
  VornLight::SetDiffuse(0, kSky[0], kSky[1], kSky[2]);
  VornLight::SetDiffuse(1, kGround[0], kGround[1], kGround[2]);
  VornLight::SetAmbient(kAmbient);
  VornGraphics::SetFog(kFogStart, kFogEnd, kFogColour);
  VornModel::Module().mirrorMatrix->Scaling(-1.0f, 1.0f, 1.0f);
  return true;
}

int32_t BoxYaw(int frame) { return 3000 + 700 * frame; }

void Frame(int frame) {
  lastFrame = frame;
  camera->Apply();
  box->ResetPose();
  box->SetPosition(-3.0f, -1.6f, 0.0f);
  box->Yaw(BoxYaw(frame));
  for (VornModel* m :
       {ball, box, plane, billboards[0], billboards[1], billboards[2], texturedBox, toonBall})
    m->UpdateMatrix(0.0f);
  for (int mirror = 0; mirror < 2; ++mirror) {
    // The mirror turns the winding round: the other side is culled meanwhile.
    VornGraphics::SetRenderState(D3DRS_CULLMODE, mirror ? D3DCULL_CW : D3DCULL_CCW);
    Stage(false);
    for (VornModel* m : {ball, box, plane}) mirror ? m->RenderMirror() : m->Render();
    Stage(true);
    for (VornModel* m : {texturedBox, toonBall}) mirror ? m->RenderMirror() : m->Render();
    Stage(false);
    // A billboard turns its back side (normal -z) away from the camera it faces.
    VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (VornModel* b : billboards) mirror ? b->RenderMirror() : b->Render();
    // Lines unfogged. The boxes' corners are in the world: the mirror image comes from
    // mirrored corners.
    VornGraphics::SetRenderState(D3DRS_FOGENABLE, 0);
    for (VornModel* m : {ball, box}) {
      VornMesh* mesh = MeshOf(m);
      if (mirror)
        for (auto& c : mesh->boxCorners) c[0] = -c[0];
      m->DrawBoundingBox(kBoxLines);
      if (mirror)
        for (auto& c : mesh->boxCorners) c[0] = -c[0];
    }
  }
  VornGraphics::SetRenderState(D3DRS_FOGENABLE, 0);
}

uint32_t Pack(const float rgb[3]) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c)
    out |= static_cast<uint32_t>(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f + 0.5f) << (16 - 8 * c);
  return out;
}

// The colour within a few steps (interpolated shading near a vertex), plain and mirrored.
void ExpectBoth(Problems* problems, const char* name, int32_t x, int32_t y, const float rgb[3]) {
  const uint32_t want = Pack(rgb);
  const int tolerance = ChannelTolerance() + 3;
  for (int mirror = 0; mirror < 2; ++mirror) {
    const int32_t px = mirror ? 639 - x : x;
    const uint32_t got = BackBufferPixel(px, y);
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                   static_cast<int>((want >> shift) & 0xFF)) > tolerance) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s (%d, %d): 0x%06X, expected 0x%06X", name,
                      mirror ? " (mirrored)" : "", px, y, got, want);
        problems->push_back(line);
        break;
      }
  }
}

// Four directional slots: sum of (N . -L + ambient) x light colour, times the material.
void Lit(const VornVector& n, const float material[3], float rgb[3]) {
  const VornVector l = Light();
  const float k0 = -n.Dot(l) + kAmbient, k1 = kAmbient;  // slot 1 has no direction
  for (int c = 0; c < 3; ++c)
    rgb[c] = std::min((k0 * kSky[c] + k1 * kGround[c]) * material[c], 1.0f);
}

void Check(Problems* problems) {
  float rgb[3];
  int32_t x = 0, y = 0;
  // The ellipsoid's front pole (0, 0, -1) is a vertex with the normal (0, 0, -1).
  Lit(VornVector(0, 0, -1), kBallColour, rgb);
  Project(-3.0f, 1.6f, -1.0f, &x, &y);
  ExpectBoth(problems, "lit ellipsoid, front", x, y, rgb);

  // The box face turned most toward the camera, at its centre.
  VornMatrix turn;
  turn.RotationY(static_cast<VornAngle>(BoxYaw(lastFrame)));
  VornVector best(0, 0, 0);
  for (int f = 0; f < 4; ++f) {
    VornVector n(f == 0 ? 1.0f : f == 1 ? -1.0f : 0.0f, 0, f == 2 ? 1.0f : f == 3 ? -1.0f : 0.0f);
    n.TransformNormalSelf(turn);
    if (n.z < best.z) best = n;
  }
  Lit(best, kBoxColour, rgb);
  Project(-3.0f + 0.8f * best.x, -1.6f, 0.8f * best.z, &x, &y);
  ExpectBoth(problems, "lit box, face toward the camera", x, y, rgb);

  // Hemisphere: the plane's normal is the up axis, so the sky colour alone.
  const float k = -VornVector(0, 1, 0).Dot(Light()) + kAmbient;
  for (int c = 0; c < 3; ++c) rgb[c] = std::min(k * kSky[c] * kSky[c], 1.0f) * kPlaneColour[c];
  Project(-6.0f, -3.0f, 1.0f, &x, &y);
  ExpectBoth(problems, "hemisphere plane, centre", x, y, rgb);

  // Billboards: material colour blended to the fog colour by view depth.
  for (int i = 0; i < kBillboards; ++i) {
    const float z = BillboardZ(i);
    const float f = std::clamp((kFogEnd - (z + 10.0f)) / (kFogEnd - kFogStart), 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
      rgb[c] = f * kBillboardColour[c] +
               (1.0f - f) * static_cast<float>((kFogColour >> (16 - 8 * c)) & 0xFF) / 255.0f;
    char name[48];
    std::snprintf(name, sizeof name, "fogged billboard %d", i);
    Project(BillboardX(i), 3.6f, z, &x, &y);
    ExpectBoth(problems, name, x, y, rgb);
  }

  // The textured box's front face (normal -z) a quarter in from its left edge: the red half.
  Lit(VornVector(0, 0, -1), kTexturedBoxColour, rgb);
  rgb[1] = rgb[2] = 0.0f;
  Project(-1.2f - 0.3f, -4.2f, -0.6f, &x, &y);
  ExpectBoth(problems, "textured box, red half", x, y, rgb);

  // Toon: the front pole's ramp coordinate (N . -L + 1) / 2 lies in the white half.
  Project(-6.5f, 0.2f, -0.9f, &x, &y);
  ExpectBoth(problems, "toon ellipsoid, front", x, y, kToonColour);

  // The ellipsoid's bounding box: its top front edge above the pole.
  Project(-3.0f, 2.6f, -1.0f, &x, &y);
  const float yellow[3] = {1.0f, 1.0f, 0.0f};
  bool plain = false, mirrored = false;
  for (int32_t d = -1; d <= 1; ++d) {
    plain |= BackBufferPixel(x, y + d) == Pack(yellow);
    mirrored |= BackBufferPixel(639 - x, y + d) == Pack(yellow);
  }
  if (!plain || !mirrored) problems->push_back("bounding box edge missing above the ellipsoid");
  ExpectPixel(problems, "clear colour, bottom centre", 320, 470, kClear & 0xFFFFFFu);
}

void Teardown() {
  for (VornModel*& m : billboards) {
    if (m) m->Release();
    m = nullptr;
  }
  for (VornModel** m : {&ball, &box, &plane, &texturedBox, &toonBall}) {
    if (*m) (*m)->Release();
    *m = nullptr;
  }
  for (VornTexture** t : {&halves, &ramp}) {
    if (*t) (*t)->Release();
    *t = nullptr;
  }
  if (camera) camera->Release();
  camera = nullptr;
}

}  // namespace

Demo ModelsDemo() { return Demo{"models", kClear, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
