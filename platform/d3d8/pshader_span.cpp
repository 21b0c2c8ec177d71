// The rasterizer's side of pixel shaders: one fragment's colours and texture coordinates into
// the interpreter, the stages' textures as its samplers, r0 back as the fragment's colour.
#include <cstring>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

struct SampleContext {
  const Pipeline* pipeline;
  const DWORD* filters;
};

void SampleStage(const void* context, int stage, float u, float v, float out[4]) {
  const auto& ctx = *static_cast<const SampleContext*>(context);
  const Color c = SampleTexture(ctx.pipeline->stages[stage], ctx.filters[stage], u, v);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(c.c[k]) / 255.0f;
}

}  // namespace

bool ShadePixel(const Pipeline& p, const Color& diffuse, const Color& specular,
                const double (*texCoords)[4], const DWORD* filters, Color* out) {
  const SampleContext context{&p, filters};
  d3d8ps::Stages stages;
  stages.sample = &SampleStage;
  stages.context = &context;
  std::memcpy(stages.bump, p.bump, sizeof stages.bump);
  std::memcpy(stages.luminanceScale, p.luminanceScale, sizeof stages.luminanceScale);
  std::memcpy(stages.luminanceOffset, p.luminanceOffset, sizeof stages.luminanceOffset);
  d3d8ps::Pixel pixel;
  for (int k = 0; k < 4; ++k) {
    pixel.diffuse[k] = static_cast<float>(diffuse.c[k]) / 255.0f;
    pixel.specular[k] = static_cast<float>(specular.c[k]) / 255.0f;
  }
  for (int s = 0; s < d3d8ps::kTexCount; ++s) {
    const int t = p.stages[s].texCoordIndex;
    float* coords = pixel.coords[s];
    for (int k = 0; k < 4; ++k)  // components not interpolated are not read
      coords[k] =
          t < kMaxTexCoords && k < p.texComponents ? static_cast<float>(texCoords[t][k]) : 0.0f;
  }
  float r0[4];
  if (!d3d8ps::Run(*p.pixelShader, p.pixelConstants, stages, pixel, r0)) return false;
  for (int k = 0; k < 4; ++k) out->c[k] = ToChannel(r0[k] * 255.0);
  return true;
}

}  // namespace d3d8raster::detail
