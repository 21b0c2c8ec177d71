// The 3D layer's view-projection matrix, which the device module's 3D drawing reads.
#include "engine/core/matrix.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/scene/camera.h"

namespace vorn_graphics {

void GetViewProjection(VornMatrix* out) { VornCamera::GetViewProjection(out); }

}  // namespace vorn_graphics
