// "scene": the demo data's ZSF scene played at one time unit a frame: a camera flying a loop
// over a ground, a turning box and the smaller box riding on it. At times 0 and 60 the camera
// looks straight along +z from (0, 8, -20) and (4, 4, -12) and the boxes stand at the origin
// (the box half-turned at 60, which leaves it as it was), so pixels follow by hand from the
// projection: 60 degrees of view, aspect 4 / 3, so screen x = 320 + 320 x 1.2990381 x / z and
// screen y = 240 - 240 x 1.7320508 y / z in the camera's space.
// - Time 0: (320, 395) is the box's front face (depth 19, height 0.92); (320, 357) the rider's
//   front face (depth 19.5, height 2.51); (100, 440) the ground at (-8.8, 0, -3.4).
// - Time 60: (169, 353) is the box's front face at (0, 1, -1); (600, 450) the ground at
//   (9.3, 0, -4.1).
// Each is its texture's colour: the vertices are white and the scene colour is 1.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/scene/scene.h"
#include "tools/vorndemo/demo.h"
#include "tools/zsf/demo_scene.h"

namespace vorndemo {
namespace {

constexpr uint32_t kSky = 0xFF8098C0u;
constexpr uint32_t kGround = zsfwriter::kDemoGroundColour & 0xFFFFFFu;
constexpr uint32_t kBox = zsfwriter::kDemoBoxColour & 0xFFFFFFu;
constexpr uint32_t kRider = zsfwriter::kDemoRiderColour & 0xFFFFFFu;

VornScene* scene = nullptr;
Problems seen;

// A folder of this run holding a short link to the archive, when one was needed.
std::string linkFolder;

// The scene keeps its archive name in 64 bytes (63 and the terminator) and the engine opens it
// from the executable's folder: the name relative to that folder, else the absolute one, else
// a link to the archive in a fresh folder under the temporary folder, whichever fits first.
std::string ArchiveName() {
  constexpr std::size_t kFits = 63;
  std::string folder = DataFile("");
  folder.pop_back();
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  const std::filesystem::path relative =
      std::filesystem::relative(folder, exe.parent_path(), failed);
  const std::string prefix = failed || relative == "." ? "" : relative.string() + "\\";
  const std::string near = prefix + zsfwriter::kDemoSceneArchive;
  if (!failed && near.size() <= kFits) return near;
  const std::string absolute = DataFile(zsfwriter::kDemoSceneArchive);
  if (absolute.size() <= kFits) return absolute;
  std::string pattern = "/tmp/vorndemo-XXXXXX";
  if (!mkdtemp(pattern.data())) return absolute;
  linkFolder = pattern;
  std::string target;
  std::replace_copy(absolute.begin(), absolute.end(), std::back_inserter(target), '\\', '/');
  std::filesystem::create_symlink(target, linkFolder + "/textures.dat", failed);
  return linkFolder + "/textures.dat";
}

bool Setup(std::string* error) {
  const std::string file = DataFile(zsfwriter::kDemoSceneFile);
  const std::string archive = ArchiveName();
  scene = LoadScene(file.c_str(), archive.c_str());
  if (!scene || !scene->cameraItem || scene->items.GetCount() != 3) {
    *error = "the demo scene did not load (see the log)";
    return false;
  }
  seen.clear();
  return true;
}

void Frame(int frame) {
  scene->Update(static_cast<float>(frame));
  scene->DrawLayer();
  if (frame == 0) {
    ExpectPixel(&seen, "time 0: the box's front face", 320, 395, kBox);
    ExpectPixel(&seen, "time 0: the rider's front face", 320, 357, kRider);
    ExpectPixel(&seen, "time 0: the ground", 100, 440, kGround);
  } else if (frame == 60) {
    ExpectPixel(&seen, "time 60: the box's front face", 169, 353, kBox);
    ExpectPixel(&seen, "time 60: the ground", 600, 450, kGround);
  }
}

void Check(Problems* problems) { problems->insert(problems->end(), seen.begin(), seen.end()); }

void Teardown() {
  if (scene) scene->Release();
  scene = nullptr;
  if (!linkFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(linkFolder, ignored);
    linkFolder.clear();
  }
}

}  // namespace

Demo SceneDemo() { return Demo{"scene", kSky, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
