/*
 * Collects textured, camera-facing quads in a memory mirror and draws each batch with a single
 * triangle-list call. A quad is turned towards the camera while it is queued, split into two
 * triangles and appended; Rendering then uploads the filled part and draws it. Drawing does not
 * empty the batch, so ResetBuffer has to run before a new set of quads is queued, or the old ones
 * are drawn again. The batches stand in one shared list, through which the device-loss, reset and
 * drawing calls reach them all.
 */
#include "engine/scene/perticle.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/core/matrix.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/pose.h"

namespace {

VornObjectList perticleList;

// Keeps the low 32 bits of the address, as a label for the log only.
uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace

VornObjectList& VornPerticle::List() { return perticleList; }

uint32_t VornPerticle::Initialize() {
  VornApp::Log("\n============================================== Initialize Perticle\n");
  perticleList.Init();
  return 1;
}

void VornPerticle::Finalize() {
  VornApp::Log("\n============================================== Destroy Perticle\n");
  perticleList.ReleaseAll();
}

void VornPerticle::OnLostDeviceAll() {
  for (VornObject* o = perticleList.GetTop(); o; o = o->GetNext())
    static_cast<VornPerticle*>(o)->OnLostDevice();
}

void VornPerticle::OnResetDeviceAll() {
  for (VornObject* o = perticleList.GetTop(); o; o = o->GetNext())
    static_cast<VornPerticle*>(o)->OnResetDevice();
}

void VornPerticle::RenderingAll() {
  for (VornObject* o = perticleList.GetTop(); o; o = o->GetNext())
    static_cast<VornPerticle*>(o)->Rendering();
}

VornPerticle::VornPerticle() {
  VornApp::Log("○ CreatePerticle  / ID [0x%08X] / ", Id(this));
  // Inserted at the top, so RenderingAll draws the newest batch first.
  perticleList.InsertTop(this);
}

// Each particle takes two triangles of three 24-byte vertices, 144 bytes in all. For 100 particles
// that gives 200 triangles and a buffer of 14400 bytes. Null is returned when the count is too
// large or the object cannot be allocated.
VornPerticle* CreatePerticle(uint32_t maxParticles, uint32_t blend) {
  // Beyond this the byte counts of the buffer no longer fit.
  if (maxParticles > 0x00FFFFFFu / 144u) return nullptr;
  VornPerticle* batch = new (std::nothrow) VornPerticle();
  if (!batch) return nullptr;
  batch->blend_ = blend;
  batch->maxTriangles_ = 2 * maxParticles;
  const uint32_t bytes = 3 * sizeof(VornVertex3D) * batch->maxTriangles_;
  const uint32_t kbytes = static_cast<uint32_t>(
      ((6u * 24u + 160u) * static_cast<uint64_t>(batch->maxTriangles_) + sizeof(VornPerticle)) /
      1024);
  batch->store_.Create(bytes, blend, static_cast<int32_t>(batch->maxTriangles_),
                       3 * batch->maxTriangles_, kbytes);
  return batch;
}

VornPerticle::~VornPerticle() {
  store_.Destroy("Perticle", this);
  if (texture_) texture_->Release();
  texture_ = nullptr;
}

// The count and the byte offset advance together, 72 bytes per triangle. When the batch is full or
// has no mirror, nothing is written and the result is false.
bool VornPerticle::AddTriangle(const VornVertex3D v[3]) {
  if (count_ >= maxTriangles_ || !store_.Mirror()) return false;
  std::memcpy(store_.Mirror() + used_, v, 3 * sizeof(VornVertex3D));
  used_ += 3 * sizeof(VornVertex3D);
  ++count_;
  return true;
}

// Replaces the corner offsets in place with world positions, using axes built from the line
// between eye and position. With r = (1,0,0), u = (0,1,0) and position (10,0,5), the corner
// (-2,1,0) becomes (8,1,5). On false the corners are left as they were.
bool VornPerticle::Billboard(VornVector corners[4], const VornVector* position) {
  if (!corners || !position) return false;
  VornVector eye;
  VornCamera::GetCurrentPosition(&eye);
  VornVector r, u, d;
  if (!vorn_scene::FacingAxes(
          VornVector(position->x - eye.x, position->y - eye.y, position->z - eye.z),
          VornVector(0.0f, 1.0f, 0.0f), -1.0f, &r, &u, &d))
    return false;
  for (int i = 0; i < 4; ++i) {
    const VornVector c = corners[i];
    corners[i].Set(position->x + c.x * r.x + c.y * u.x + c.z * d.x,
                   position->y + c.x * r.y + c.y * u.y + c.z * d.y,
                   position->z + c.x * r.z + c.y * u.z + c.z * d.z);
  }
  return true;
}

void VornPerticle::OnLostDevice() { store_.OnLostDevice(); }
void VornPerticle::OnResetDevice() { store_.OnResetDevice(); }

// The batch holds its own reference to the texture. A null or invalid one leaves it untextured.
// Queue works out texture coordinates from the texture set at that time, so set it before
// queueing.
void VornPerticle::SetTexture(VornTexture* texture) {
  if (texture_) texture_->Release();
  texture_ = nullptr;
  if (texture && texture->IsValid()) {
    texture_ = texture;
    texture->AddRef();
  }
}

// A quad that cannot be turned or no longer fits is left out, and the result is still true. The
// source rectangle is left, top, right, bottom; without it or a texture, all coordinates stay 0.
bool VornPerticle::Queue(float x, float y, float z, float width, float height,
                         const int32_t source[4], uint32_t argb, bool rotate, uint32_t angle) {
  float uL = 0.0f, vT = 0.0f, uR = 0.0f, vB = 0.0f;
  if (texture_ && source) {
    uL = vorn_scene::TexU(texture_, static_cast<float>(source[0]));
    vT = vorn_scene::TexV(texture_, static_cast<float>(source[1]));
    uR = vorn_scene::TexU(texture_, static_cast<float>(source[2]));
    vB = vorn_scene::TexV(texture_, static_cast<float>(source[3]));
  }
  const float a = width * 0.5f, b = height * 0.5f;
  // Order: top left, top right, bottom left, bottom right. A width of 4 and a height of 2 put the
  // first corner at (-2, 1).
  VornVector c[4] = {{-a, b, 0.0f}, {a, b, 0.0f}, {-a, -b, 0.0f}, {a, -b, 0.0f}};
  // Turning happens before the billboard step, while the corners are still flat offsets, so the
  // quad spins about its centre in its own plane.
  if (rotate)
    for (VornVector& corner : c)
      VornMath::Rotate(&corner.x, &corner.y, static_cast<VornAngle>(angle));
  const VornVector position(x, y, z);
  if (!Billboard(c, &position)) return true;
  auto vertex = [argb](const VornVector& p, float u, float v) {
    return VornVertex3D{p.x, p.y, p.z, argb, u, v};
  };
  const VornVertex3D first[3] = {vertex(c[0], uL, vT), vertex(c[1], uR, vT), vertex(c[2], uL, vB)};
  // This half shares the edge between corners 1 and 2 but winds the opposite way to the first, so
  // drawing relies on culling being off.
  const VornVertex3D second[3] = {vertex(c[2], uL, vB), vertex(c[3], uR, vB), vertex(c[1], uR, vT)};
  AddTriangle(first);
  AddTriangle(second);
  return true;
}

bool VornPerticle::Set(float x, float y, float z, float width, float height,
                       const int32_t source[4], uint32_t argb) {
  return Queue(x, y, z, width, height, source, argb, false, 0);
}

bool VornPerticle::SetRotate(float x, float y, float z, float width, float height,
                             const int32_t source[4], uint32_t argb, uint32_t angle) {
  return Queue(x, y, z, width, height, source, argb, true, angle);
}

// Only the counters go back to zero; texture, blend mode and capacity stay.
void VornPerticle::ResetBuffer() {
  count_ = 0;
  used_ = 0;
}

void VornPerticle::Rendering() {
  if (count_ == 0) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return;
  store_.Upload(used_);
  VornGraphics::SetRenderState(D3DRS_LIGHTING, FALSE);
  VornGraphics::SetRenderState(D3DRS_FOGENABLE, FALSE);
  // The two halves of a quad wind in opposite directions, so either culling mode would remove one
  // of them.
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  VornMatrix identity;
  // The vertices are already in world space; a world matrix left by an earlier draw would move
  // them a second time.
  identity.Identity();
  D3DMATRIX world;
  identity.ToD3DMatrix(&world);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetVertexShader(kVornVertex3DFvf);
  VornGraphics::SetTexture(texture_, 0);
  store_.Draw(D3DPT_TRIANGLELIST, count_, blend_);
}
