// The list of demos; a new demo adds its module here.
#include "tools/vorndemo/demo.h"

namespace vorndemo {

const std::vector<Demo>& Demos() {
  static const std::vector<Demo> demos = {SpritesDemo(), TextDemo(),  ParticlesDemo(), SheetsDemo(),
                                          TextFxDemo(),  SceneDemo(), MeshesDemo(),    ModelsDemo(),
                                          TerrainDemo(), SkinDemo()};
  return demos;
}

}  // namespace vorndemo
