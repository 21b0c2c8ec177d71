/*
 * Queues vertices in a system-memory mirror and draws them in one call. The shape methods turn
 * texels into texture coordinates and pass their primitives to PushPrimitive, which appends them
 * to the mirror; Rendering uploads the used bytes and draws them through world_. Turns and moves
 * change just the basis and position, so UpdateMatrix has to run before Rendering for them to
 * show. The queue survives drawing and is emptied by ResetBuffer. A module list links the batches
 * for the static loops.
 */
#include "engine/scene/primitive3d.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/scene/pose.h"

namespace {

VornObjectList primitive3dList;

uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace

VornObjectList& VornPrimitive3D::List() { return primitive3dList; }

uint32_t VornPrimitive3D::Initialize() {
  VornApp::Log("\n============================================== Initialize Primitive\n");
  primitive3dList.Init();
  return 1;
}

void VornPrimitive3D::Finalize() {
  VornApp::Log("\n============================================== Destroy Primitive\n");
  primitive3dList.ReleaseAll();
}

void VornPrimitive3D::OnLostDeviceAll() {
  for (VornObject* o = primitive3dList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive3D*>(o)->OnLostDevice();
}

void VornPrimitive3D::OnResetDeviceAll() {
  for (VornObject* o = primitive3dList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive3D*>(o)->OnResetDevice();
}

void VornPrimitive3D::RenderingAll() {
  for (VornObject* o = primitive3dList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive3D*>(o)->Rendering();
}

VornPrimitive3D::VornPrimitive3D() {
  world_.Identity();
  VornApp::Log("○ CreatePrimitive3D / ID [0x%08X] / ", Id(this));
  // The device hooks, RenderingAll and Finalize reach a batch through this list.
  primitive3dList.InsertTop(this);
}

VornPrimitive3D* CreatePrimitive3D(uint32_t maxPrimitives, uint32_t blend,
                                   VornPrimitive3DKind kind) {
  // The kind serves as the vertex count and as the index into Rendering's table, so nothing
  // outside 1 to 3 may get in.
  if (kind < kVornPrimitive3DPoints || kind > kVornPrimitive3DTriangles) return nullptr;
  // 72 bytes is a triangle: three vertices of 24. The limit is 233016 primitives, and it holds for
  // lines and points too.
  if (maxPrimitives > 0x00FFFFFFu / 72u) return nullptr;  // the byte counts must fit
  VornPrimitive3D* batch = new (std::nothrow) VornPrimitive3D();
  if (!batch) return nullptr;
  batch->blend_ = blend;
  batch->maxPrimitives_ = maxPrimitives;
  batch->perPrimitive_ = kind;
  const uint32_t vertices = kind * maxPrimitives;
  const uint32_t bytes = sizeof(VornVertex3D) * vertices;
  const uint32_t kbytes =
      static_cast<uint32_t>((static_cast<uint64_t>(bytes) + sizeof(VornPrimitive3D)) / 1024);
  batch->store_.Create(bytes, blend, static_cast<int32_t>(maxPrimitives), vertices, kbytes);
  return batch;
}

// Gives back the texture reference taken in SetTexture.
VornPrimitive3D::~VornPrimitive3D() {
  store_.Destroy("Primitive3D", this);
  if (texture_) texture_->Release();
  texture_ = nullptr;
}

bool VornPrimitive3D::PushPrimitive(VornVertex3D* v, uint32_t n) {
  // Since used_ grows in step with count_, the count test also keeps the copy below inside the
  // mirror.
  if (count_ >= maxPrimitives_ || !v || n != perPrimitive_ || !store_.Mirror()) return false;
  const float o = VornTexture::GetScreenOffset();
  for (uint32_t i = 0; i < n; ++i) {
    // This changes the caller's array: pushing the same array twice shifts it twice. PushShape
    // hands over a copy, so its callers' points stay as they were.
    v[i].x += o;
    v[i].y += o;
  }
  // With two triangles queued, used_ is 2 x 72 = 144, and the third is written from byte 144.
  std::memcpy(store_.Mirror() + used_, v, n * sizeof(VornVertex3D));
  used_ += n * static_cast<uint32_t>(sizeof(VornVertex3D));
  ++count_;
  return true;
}

void VornPrimitive3D::OnLostDevice() { store_.OnLostDevice(); }
void VornPrimitive3D::OnResetDevice() { store_.OnResetDevice(); }

// Both counters must go back together: count_ is what gets drawn, used_ is where the next
// primitive lands. The old bytes stay in the mirror until overwritten.
void VornPrimitive3D::ResetBuffer() {
  count_ = 0;
  used_ = 0;
}

void VornPrimitive3D::Rendering() {
  if (count_ == 0) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return;
  store_.Upload(used_);
  D3DMATRIX world;
  world_.ToD3DMatrix(&world);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetVertexShader(kVornVertex3DFvf);
  VornGraphics::SetTexture(texture_, 0);
  // Indexed by vertices per primitive; entry 0 only fills the gap, as the smallest kind is 1.
  static constexpr D3DPRIMITIVETYPE kTypes[4] = {D3DPT_POINTLIST, D3DPT_POINTLIST, D3DPT_LINELIST,
                                                 D3DPT_TRIANGLELIST};
  store_.Draw(kTypes[perPrimitive_], count_, blend_);
}

void VornPrimitive3D::SetTexture(VornTexture* texture) {
  if (!texture || !texture->IsValid()) return;
  if (texture_) texture_->Release();
  texture_ = texture;
  texture->AddRef();
}

// Adds 2 x (n - 1) triangles for each plane of the mode: 5 points in mode 0 make 3 x 8 = 24. The
// results of the pushes are not passed on, so true does not mean that the whole ribbon fitted.
bool VornPrimitive3D::PushStrip(uint32_t mode, const VornVertex3D* points, const float* halfWidths,
                                const uint32_t* angles, const uint32_t* colors,
                                const int32_t source[4], uint32_t n) {
  if (perPrimitive_ != kVornPrimitive3DTriangles) return false;
  // One point makes no segment, and n - 1 would be a zero divisor in row below.
  if (n < 2 || !points || !halfWidths || !angles || !colors) return true;
  float uL = 0.0f, vT = 0.0f, uR = 0.0f, vB = 0.0f;
  if (texture_ && source) {
    // Added at the left and top and subtracted at the right and bottom, so a positive offset
    // narrows the rectangle evenly.
    const float t = VornTexture::GetTexelOffset();
    uL = vorn_scene::TexU(texture_, static_cast<float>(source[0]) + t);
    vT = vorn_scene::TexV(texture_, static_cast<float>(source[1]) + t);
    uR = vorn_scene::TexU(texture_, static_cast<float>(source[2]) - t);
    vB = vorn_scene::TexV(texture_, static_cast<float>(source[3]) - t);
  }
  // The planes of each mode, as the component order of the offset (a, b) in (x, y, z).
  enum Plane { kXY, kYZ, kXZ };
  // A -1 ends the list of planes for that mode.
  static constexpr int kModes[3][3] = {{kXY, kYZ, kXZ}, {kYZ, kXZ, -1}, {kXZ, -1, -1}};
  if (mode > 2) return true;
  for (int plane : kModes[mode]) {
    if (plane < 0) break;
    auto offset = [&](uint32_t i) {
      // The offset starts along b and is then turned. With half width 2 and angle 0 it is (0, 2,
      // 0) in XY, (0, 0, 2) in YZ and (2, 0, 0) in XZ.
      float a = 0.0f, b = halfWidths[i];
      VornMath::Rotate(&a, &b, static_cast<VornAngle>(angles[i]));
      switch (plane) {
        case kXY: return VornVector(a, b, 0.0f);
        case kYZ: return VornVector(0.0f, a, b);
        default: return VornVector(b, 0.0f, a);
      }
    };
    auto row = [&](uint32_t i) {
      // Spreads v evenly by point number, not by distance: with 5 points, point 2 gets the middle
      // of vT and vB.
      return vT + static_cast<float>(i) * (vB - vT) / static_cast<float>(n - 1);
    };
    auto vertex = [&](uint32_t i, float sign, float u) {
      const VornVector d = offset(i);
      return VornVertex3D{points[i].x + sign * d.x,
                          points[i].y + sign * d.y,
                          points[i].z + sign * d.z,
                          colors[i],
                          u,
                          row(i)};
    };
    for (uint32_t i = 0; i + 1 < n; ++i) {
      // The two triangles share the diagonal from the minus side of point i + 1 to the plus side
      // of point i.
      VornVertex3D first[3] = {vertex(i, -1.0f, uL), vertex(i, 1.0f, uR), vertex(i + 1, -1.0f, uL)};
      VornVertex3D second[3] = {vertex(i + 1, -1.0f, uL), vertex(i + 1, 1.0f, uR),
                                vertex(i, 1.0f, uR)};
      PushPrimitive(first, 3);
      PushPrimitive(second, 3);
    }
  }
  return true;
}

// n may be at most 3, the size of the local copy. Without a texture u and v pass through
// unchanged. True means that the kind matched, not that there was room.
bool VornPrimitive3D::PushShape(const VornVertex3D* p, uint32_t n, VornPrimitive3DKind kind) {
  if (perPrimitive_ != kind || !p) return false;
  VornVertex3D copy[3];
  for (uint32_t i = 0; i < n; ++i) {
    copy[i] = p[i];
    if (texture_) {
      copy[i].u = vorn_scene::TexU(texture_, p[i].u);
      copy[i].v = vorn_scene::TexV(texture_, p[i].v);
    }
  }
  PushPrimitive(copy, n);
  return true;
}

// The corners go around the outline, and the cut runs from p[0] to p[2]. A quad takes two places
// in the batch; with one left, just the first half is queued.
bool VornPrimitive3D::PushQuad(const VornVertex3D p[4]) {
  if (perPrimitive_ != kVornPrimitive3DTriangles || !p) return false;
  const VornVertex3D first[3] = {p[0], p[1], p[2]};
  const VornVertex3D second[3] = {p[2], p[3], p[0]};
  PushShape(first, 3, kVornPrimitive3DTriangles);
  PushShape(second, 3, kVornPrimitive3DTriangles);
  return true;
}

bool VornPrimitive3D::PushTriangle(const VornVertex3D p[3]) {
  return PushShape(p, 3, kVornPrimitive3DTriangles);
}
bool VornPrimitive3D::PushLine(const VornVertex3D p[2]) {
  return PushShape(p, 2, kVornPrimitive3DLines);
}
bool VornPrimitive3D::PushPoint(const VornVertex3D p[1]) {
  return PushShape(p, 1, kVornPrimitive3DPoints);
}

// world_ keeps the old pose until the next UpdateMatrix.
void VornPrimitive3D::ResetPose() {
  front_.Set(0.0f, 0.0f, 1.0f);
  up_.Set(0.0f, 1.0f, 0.0f);
  right_.Set(1.0f, 0.0f, 0.0f);
  position_.Set(0.0f, 0.0f, 0.0f);
}

// Normalising removes the length drift of repeated turns but does not make the axes perpendicular
// again. The rows are right, up, front and position, for vectors multiplied from the left.
void VornPrimitive3D::UpdateMatrix() {
  vorn_scene::NormalizeAxis(&right_);
  vorn_scene::NormalizeAxis(&up_);
  vorn_scene::NormalizeAxis(&front_);
  const float rows[16] = {right_.x,    right_.y,    right_.z,    0.0f,     up_.x,    up_.y,
                          up_.z,       0.0f,        front_.x,    front_.y, front_.z, 0.0f,
                          position_.x, position_.y, position_.z, 1.0f};
  world_.SetFloats(rows);
}

// Turns are about the batch's current axes, so their order matters: a Pitch after a Yaw turns
// about the already yawed right axis.
void VornPrimitive3D::Yaw(uint32_t angle) { RotateY(angle); }
void VornPrimitive3D::Pitch(uint32_t angle) { RotateX(angle); }
void VornPrimitive3D::Roll(uint32_t angle) { RotateZ(angle); }
void VornPrimitive3D::RotateX(uint32_t angle) {
  vorn_scene::TurnAboutRight(&up_, &front_, static_cast<int32_t>(angle));
}
void VornPrimitive3D::RotateY(uint32_t angle) {
  vorn_scene::TurnAboutUp(&right_, &front_, static_cast<int32_t>(angle));
}
void VornPrimitive3D::RotateZ(uint32_t angle) {
  vorn_scene::TurnAboutFront(&right_, &up_, static_cast<int32_t>(angle));
}

// Moves along the axes of the world, not along the batch's own right, up and front.
void VornPrimitive3D::Translate(float dx, float dy, float dz) {
  position_.Set(position_.x + dx, position_.y + dy, position_.z + dz);
}
