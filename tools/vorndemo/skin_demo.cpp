// "skin": the demo data's two-bone arm (an X file) animating through its set, lit and
// textured, beside the textured box of the demo data handed to the loader as an "XFILE"
// resource of the program. The X files name their pictures "arm.bmp" and "box.bmp"; the demo
// puts the demo data's pictures of those names beside the executable, where the loader looks.
//
// The camera stands at (0, 0, -10) looking along +z (60 degrees of view, aspect 4 / 3); one
// white light shines along +z, no ambient. Animation time = frame number. At frames 0 and 60
// (key times of every track) the demo checks where the lower bone's tip lands and the colour of
// one pixel of the box's front face, both worked out below from the file's numbers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "platform/win32_file.h"
#include "platform/win32_resource.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF203040u;
// The box's picture: 64 x 64, cells of 8 x 8 texels; in the bottom-up rows of the file, cell
// (x / 8 + row / 8) even is this colour.
constexpr uint32_t kBoxEven = 0xC08040u;
constexpr float kArmX = -1.0f, kArmY = -2.0f;  // the arm model's position
constexpr float kBoxX = 3.5f, kBoxY = -1.0f;   // the box model's position
constexpr char kBoxResource[] = "VORNDEMO_BOX";

VornCamera* camera = nullptr;
VornModel* arm = nullptr;
VornModel* box = nullptr;
Problems seen;

// The demo data's file, read whole; empty when it cannot be read.
std::vector<char> ReadData(const char* name) {
  std::string onDisk;
  std::ifstream in;
  if (platform::NativePath(DataFile(name).c_str(), false, &onDisk))
    in.open(onDisk, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The models' pictures beside the executable, where the loader looks for the file names the X
// files give.
bool CopyPictures(std::string* error) {
  for (const char* name : {"arm.bmp", "box.bmp"}) {
    const std::vector<char> bytes = ReadData((std::string("demo\\models\\") + name).c_str());
    std::string onDisk;
    const std::string beside = std::string(VornApp::GetExeDirectory()) + "\\" + name;
    std::ofstream out;
    if (!bytes.empty() && platform::NativePath(beside.c_str(), false, &onDisk))
      out.open(onDisk, std::ios::binary);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      *error = std::string("the picture ") + name + " cannot be put beside the executable";
      return false;
    }
  }
  return true;
}

// The demo data's box as a resource of the program.
bool RegisterBox(std::string* error) {
  const std::vector<char> bytes = ReadData("demo\\models\\box.x");
  if (bytes.empty()) {
    *error = "no demo\\models\\box.x in the demo data";
    return false;
  }
  platform::AddProgramResource(kBoxResource, "XFILE", bytes.data(), bytes.size());
  return true;
}

bool Setup(std::string* error) {
  seen.clear();
  if (!CopyPictures(error) || !RegisterBox(error)) return false;
  camera = CreateCamera();
  arm = CreateModel(DataFile("demo\\models\\arm.x").c_str(), nullptr);
  box = CreateModel(kBoxResource, nullptr);
  if (!camera || arm->meshes.GetCount() != 1 || box->meshes.GetCount() != 1 ||
      arm->animations.GetCount() != 2) {
    *error = "the arm or the box did not load (see the log)";
    return false;
  }
  arm->SetPosition(kArmX, kArmY, 0.0f);
  box->SetPosition(kBoxX, kBoxY, 0.0f);
  camera->SetPerspective(60.0f, 1.0f, 100.0f, 0.0f);
  const VornVector eye(0, 0, -10), target(0, 0, 0);
  camera->LookAt(&eye, &target, nullptr);
  camera->UpdateView();
  VornVector along(0.0f, 0.0f, 1.0f);
  VornLight::SetDirection(0, &along);
  VornLight::SetDiffuse(0, 1.0f, 1.0f, 1.0f);
  VornLight::SetAmbient(0.0f);
  return true;
}

// The pixel a world point lands on through the demo's camera: x and y over the distance from
// the eye, against tan 30 degrees (times the aspect 4 / 3 across).
void ToScreen(float x, float y, float z, int32_t* sx, int32_t* sy) {
  const float t = std::tan(30.0f * 3.14159265f / 180.0f), depth = z + 10.0f;
  *sx = static_cast<int32_t>(std::lround(320.0f * (1.0f + x / depth / (t * 4.0f / 3.0f))));
  *sy = static_cast<int32_t>(std::lround(240.0f * (1.0f - y / depth / t)));
}

// A point of the arm's front face (z = -0.5) at height `along` on its lower bone, across the
// centre line, at the time. The lower bone's vertices at bind height h + 2 sit at
// (x, h + 2, z) x offset (0, -2, 0) x matrix key (key0: (0, 2, 0), key60: (0.5, 2, 0)) x upper
// (scale (1, 1.5, 1) -> rotation 0 / -45 degrees about z -> position 0 / (0, 0.5, 0)) x
// model position.
void ArmPoint(int time, float along, float* x, float* y) {
  float px = 0.0f, py = 2.0f + along;  // in the lower bone's frame, then the upper's
  if (time == 60) {
    px += 0.5f;
    py *= 1.5f;
    const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
    // The tracks turn by the conjugate of the file's quaternion: -45 degrees about z.
    const float rx = px * c + py * s, ry = -px * s + py * c;
    px = rx;
    py = ry + 0.5f;
  }
  *x = px + kArmX;
  *y = py + kArmY;
}

// The tip: just inside the arm is drawn, just past it is the clear colour.
void CheckTip(int time) {
  char name[64];
  for (const auto& probe : {std::pair{1.7f, true}, std::pair{2.3f, false}}) {
    float x = 0.0f, y = 0.0f;
    ArmPoint(time, probe.first, &x, &y);
    int32_t sx = 0, sy = 0;
    ToScreen(x, y, -0.5f, &sx, &sy);
    const bool drawn = BackBufferPixel(sx, sy) != (kClear & 0xFFFFFFu);
    if (drawn != probe.second) {
      std::snprintf(name, sizeof name, "time %d: pixel (%d, %d) %s the arm's tip", time, sx, sy,
                    probe.second ? "inside" : "past");
      seen.push_back(name);
    }
  }
}

void Frame(int frame) {
  camera->Apply();
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  VornGraphics::SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  const float time = static_cast<float>(frame);
  arm->UpdateMatrix(time);
  box->UpdateMatrix(time);
  arm->Render();
  box->Render();
  if (frame != 0 && frame != 60) return;
  CheckTip(frame);
  // The box's front face (z = -1, facing the light: lit 1.0) at box x = -0.375, y = 0.125:
  // u = (x + 1) / 2 = 0.3125, v = (1 - y) / 2 = 0.4375, texel (20, 28) from the top, the middle
  // of its cell: file row 63 - 28 = 35, cell 20 / 8 + 35 / 8 = 6, even.
  int32_t sx = 0, sy = 0;
  ToScreen(kBoxX - 0.375f, kBoxY + 0.125f, -1.0f, &sx, &sy);
  ExpectPixel(&seen, frame == 0 ? "time 0: the box's front face" : "time 60: the box's front face",
              sx, sy, kBoxEven);
}

void Check(Problems* problems) { problems->insert(problems->end(), seen.begin(), seen.end()); }

void Teardown() {
  for (VornModel** m : {&arm, &box})
    if (*m) (*m)->Release();
  arm = box = nullptr;
  if (camera) camera->Release();
  camera = nullptr;
}

}  // namespace

Demo SkinDemo() { return Demo{"skin", kClear, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
