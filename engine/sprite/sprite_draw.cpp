// The drawing operations of the sprite batch: each turns one shape into two triangles (a band
// into two a segment) of VornSpriteVertex and queues them through AddTriangle.
//
// Every operation keeps its own memory of the texture-coordinate edges it computed last for
// each stage: a stage it does not compute in a call (beyond `stages`, or without a texture)
// takes those remembered edges.
#include <algorithm>

#include "engine/core/math.h"
#include "engine/core/matrix.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "platform/d3dx8math.h"

namespace {

// Each public overload has a value of its own, which picks its entry in memory. The four kXyz
// values must stay together and in this order, because Perspective subtracts kXyzF4 to index its
// matrices.
enum Operation {
  kSquareF4,
  kSquareF1,
  kSquareI4,
  kSquareI1,
  kRotateF4,
  kRotateF1,
  kRotateI4,
  kRotateI1,
  kXyzF4,
  kXyzF1,
  kXyzI4,
  kXyzI1,
  kQuadF4,
  kQuadF1,
  kQuadI4,
  kQuadI1,
  kBandF,
  kBandI,
  kOperationCount
};

struct OperationMemory {
  float edges[VornSprite::kMaxStages][4];  // uL, vT, uR, vB of each stage
  float texelOffset;
};

// Belongs to the operations and not to a batch: edges computed while drawing into one batch are
// taken over by the next batch that uses the same overload and leaves that stage out. Before the
// first computation all edges are 0.
OperationMemory memory[kOperationCount];

struct Edges {
  float left, top, right, bottom;
};

Edges Read(const RECT* r, uint32_t i) {
  return {static_cast<float>(r[i].left), static_cast<float>(r[i].top),
          static_cast<float>(r[i].right), static_cast<float>(r[i].bottom)};
}

Edges Read(const VornRect* r, uint32_t i) {
  const VornRect& rect = r[i];
  return {rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetBottom()};
}

// Both ends are accepted, and a NaN fails both comparisons and is refused. The upper end keeps the
// depth within the 65,536 sort buckets.
bool DepthAccepted(float z) { return z >= 0.0f && z <= 65535.0f; }

// The edges of the stages this call computes, from the source rectangles in texels.
template <class Source>
void ComputeEdges(OperationMemory& m, VornTexture* const textures[], const Source* source,
                  uint32_t stages, float texel) {
  m.texelOffset = texel;
  // Only the source rectangles of stages that are asked for and hold a texture are read, so the
  // array needs entries up to the last such stage.
  for (uint32_t i = 0; i < stages; ++i) {
    VornTexture* texture = textures[i];
    // Skipping leaves the stage's earlier edges in place, which is how they come to be remembered.
    if (!texture) continue;
    const Edges e = Read(source, i);
    const float invW = texture->GetInvWidth(), invH = texture->GetInvHeight();
    // The edges move inward by the offset so that filtering does not pull in texels from beside
    // the source rectangle. Texels 0 to 64 with an inverse width of 1/256 and an offset of 0.5
    // give 0.5/256 to 63.5/256.
    m.edges[i][0] = (e.left + texel) * invW;
    m.edges[i][1] = (e.top + texel) * invH;
    m.edges[i][2] = (e.right - texel) * invW;
    m.edges[i][3] = (e.bottom - texel) * invH;
  }
}

// Corners c0 to c3 (the source's top-left, top-right, bottom-right, bottom-left) without
// their positions: depth, colours, and the coordinates of every stage.
void FillCorners(VornSpriteVertex c[4], const OperationMemory& m, float z,
                 const uint32_t colours[4]) {
  // Indices into the edges uL, vT, uR, vB for each corner: corner 1, the top-right, takes entries
  // 2 and 1, that is uR and vT.
  static constexpr int kU[4] = {0, 2, 2, 0};
  static constexpr int kV[4] = {1, 1, 3, 3};
  for (int k = 0; k < 4; ++k) {
    // Brings the depth below 1: 32768 becomes 0.5 and 65535 about 0.99998.
    c[k].z = z * (1.0f / 65536.0f);
    c[k].rhw = 1.0f;
    c[k].diffuse = colours[k];
    // Fills all four stages and not just those of the call, because the batch may have been
    // created with more stages than the call names; those then show the remembered edges.
    for (uint32_t s = 0; s < VornSprite::kMaxStages; ++s) {
      c[k].tex[s][0] = m.edges[s][kU[k]];
      c[k].tex[s][1] = m.edges[s][kV[k]];
    }
  }
}

struct Colours {
  uint32_t c[4];
  explicit Colours(uint32_t one) : c{one, one, one, one} {}
  // Reads all four values at once. The public methods build this object before the depth is
  // tested, so the pointer must be good even for a call that ends up refused.
  explicit Colours(const uint32_t* four) : c{four[0], four[1], four[2], four[3]} {}
};

// The shared end of the sixteen shape operations: (c0, c1, c2) and (c2, c3, c0), each on its own
// copy since AddTriangle transforms what it is given.
class VornSpriteShape {
 public:
  VornSpriteShape(VornSprite* sprite, Operation op) : sprite_(sprite), m_(memory[op]) {}

  // Has to come before Position and SetRhw: it rewrites depth, rhw, colour and coordinates of all
  // four corners, and it updates the operation's memory as it goes. The textures are fetched from
  // the batch at each call, so a change through SetTexture counts from the next shape on.
  template <class Source>
  void Prepare(const Source* source, uint32_t stages, float texel, float z,
               const Colours& colours) {
    VornTexture* textures[VornSprite::kMaxStages];
    for (uint32_t i = 0; i < VornSprite::kMaxStages; ++i) textures[i] = sprite_->GetTexture(i);
    ComputeEdges(m_, textures, source, stages, texel);
    FillCorners(c_, m_, z, colours.c);
    z_ = z;
  }
  void Position(int k, float x, float y) {
    c_[k].x = x;
    c_[k].y = y;
  }
  void SetRhw(int k, float rhw) { c_[k].rhw = rhw; }
  // The shape is split along the diagonal from corner 0 to corner 2. Both triangles are copied
  // from the untouched c_; passing on corners that AddTriangle had already moved would scale and
  // offset the shared ones twice.
  void Queue() {
    VornSpriteVertex first[3] = {c_[0], c_[1], c_[2]};
    // The depth goes along a second time in its 0 to 65535 form, since the vertices already hold
    // it divided by 65,536.
    sprite_->AddTriangle(first, z_);
    VornSpriteVertex second[3] = {c_[2], c_[3], c_[0]};
    sprite_->AddTriangle(second, z_);
  }

 private:
  VornSprite* sprite_;
  OperationMemory& m_;
  // Every field is set: Prepare fills all but the positions, which every shape then gives.
  VornSpriteVertex c_[4];
  float z_ = 0.0f;
};

// Sets an upright rectangle corner by corner, clockwise from the top-left. The texel offset is a
// parameter because the one-colour overloads pass 0 and the four-colour ones the texture module's
// offset.
template <class Source>
uint32_t Square(VornSprite* sprite, Operation op, Edges d, float z, const Source* source,
                const Colours& colours, uint32_t stages, float texel) {
  // Refusing here, before the shape is prepared, keeps the remembered edges unchanged and keeps
  // the stage loop inside arrays of four.
  if (!DepthAccepted(z) || stages > VornSprite::kMaxStages) return 0;
  VornSpriteShape shape(sprite, op);
  shape.Prepare(source, stages, texel, z, colours);
  shape.Position(0, d.left, d.top);
  shape.Position(1, d.right, d.top);
  shape.Position(2, d.right, d.bottom);
  shape.Position(3, d.left, d.bottom);
  shape.Queue();
  return 1;
}

// Takes the pivot in screen coordinates; the overloads have already added the destination's
// top-left. Each corner is made relative to the pivot, turned and moved back. For a rectangle from
// (100, 100) to (140, 120) and a pivot of (120, 110), the top-left is (-20, -10) from the pivot,
// and a half turn brings it to (140, 120).
template <class Source>
uint32_t Rotated(VornSprite* sprite, Operation op, Edges d, float px, float py, uint32_t angle,
                 float z, const Source* source, const Colours& colours, uint32_t stages) {
  if (!DepthAccepted(z) || stages > VornSprite::kMaxStages) return 0;
  VornSpriteShape shape(sprite, op);
  shape.Prepare(source, stages, VornTexture::GetTexelOffset(), z, colours);
  const float corners[4][2] = {
      {d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}};
  for (int k = 0; k < 4; ++k) {
    float x = corners[k][0] - px, y = corners[k][1] - py;
    VornMath::Rotate(&x, &y, static_cast<VornAngle>(angle));
    shape.Position(k, px + x, py + y);
  }
  shape.Queue();
  return 1;
}

// The rectangle of half sizes (hw, hh) about (cx, cy), turned in 3D and seen from 4 x the
// larger half size: nearer corners come out larger, and rhw keeps the texturing perspective-
// correct.
template <class Source>
uint32_t Perspective(VornSprite* sprite, Operation op, float left, float top, float hw, float hh,
                     const int32_t angles[3], float z, const Source* source, const Colours& colours,
                     uint32_t stages) {
  if (!DepthAccepted(z) || stages > VornSprite::kMaxStages) return 0;
  // The viewing distance grows with the shape, so the strength of the perspective does not depend
  // on its size: half sizes of 100 and 50 give 400.
  const float eye = 4.0f * std::max(hw, hh);
  // Nothing to see: the projection would divide 0 by 0.
  if (eye == 0.0f) return 1;
  // One matrix for each of the four overloads, kept between calls and shared by all batches. It is
  // set again from the angles before every use, so nothing of an earlier call shows.
  static VornMatrix rotations[4];
  VornMatrix& rotation = rotations[op - kXyzF4];
  // The angles arrive in the order X, Y, Z, while yaw is the turn about Y, pitch about X and roll
  // about Z; hence the indices 1, 0, 2.
  rotation.RotationYawPitchRoll(angles[1], angles[0], angles[2]);
  D3DXMATRIX m;
  rotation.ToD3DMatrix(&m);
  VornSpriteShape shape(sprite, op);
  shape.Prepare(source, stages, VornTexture::GetTexelOffset(), z, colours);
  const float cx = left + hw, cy = top + hh;
  const float offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int k = 0; k < 4; ++k) {
    const D3DXVECTOR3 in(offsets[k][0], offsets[k][1], 0.0f);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &in, &m);
    // Stays above zero for half sizes that are not negative: a turned corner is at most about 1.42
    // times the larger half size from the centre, and the eye is 4 times that size away. So the
    // divisions below cannot meet a zero.
    const float w = p.z + eye;
    // With a distance of 400, a corner turned to p.z = -100 has w = 300 and moves out from the
    // centre by 400/300. A corner left at p.z = 0 keeps its place, so an unturned shape matches
    // its rectangle.
    shape.Position(k, eye * p.x / w + cx, eye * p.y / w + cy);
    // Must follow Prepare, which sets rhw to 1. The value is the same ratio as in the position,
    // 400/300 in that example. The vertex z stays the flat depth of the call, so the turn does not
    // affect sorting.
    shape.SetRhw(k, 1.0f / (w / eye));
  }
  shape.Queue();
  return 1;
}

// Takes the corners as they come, without testing their shape. As rhw stays 1, the texture is
// stretched evenly within each triangle, and corners that do not form a parallelogram show a bend
// along the diagonal from corner 0 to corner 2.
template <class Source>
uint32_t Quad(VornSprite* sprite, Operation op, const float xy[4][2], float z, const Source* source,
              const Colours& colours, uint32_t stages) {
  if (!DepthAccepted(z) || stages > VornSprite::kMaxStages) return 0;
  VornSpriteShape shape(sprite, op);
  shape.Prepare(source, stages, VornTexture::GetTexelOffset(), z, colours);
  for (int k = 0; k < 4; ++k) shape.Position(k, xy[k][0], xy[k][1]);
  shape.Queue();
  return 1;
}

Edges Destination(const VornRect* r) { return Read(r, 0); }
Edges Destination(const RECT* r) { return Read(r, 0); }

}  // namespace

VornTexture* VornSprite::GetTexture(uint32_t stage) const {
  return stage < kMaxStages ? texture_[stage] : nullptr;
}

uint32_t VornSprite::DrawSquare(const VornRect* dest, float z, const VornRect* source,
                                const uint32_t* colours, uint32_t stages) {
  return Square(this, kSquareF4, Destination(dest), z, source, Colours(colours), stages,
                VornTexture::GetTexelOffset());
}

uint32_t VornSprite::DrawSquare(const VornRect* dest, float z, const VornRect* source,
                                uint32_t colour, uint32_t stages) {
  // An offset of 0 puts the coordinates right on the borders of the source: texels 0 to 64 with an
  // inverse width of 1/256 give 0 to 0.25. The four-colour overload pulls them inward and has a
  // memory entry of its own, so the two kinds of edges do not mix.
  return Square(this, kSquareF1, Destination(dest), z, source, Colours(colour), stages, 0.0f);
}

uint32_t VornSprite::DrawSquare(const RECT* dest, float z, const RECT* source,
                                const uint32_t* colours, uint32_t stages) {
  return Square(this, kSquareI4, Destination(dest), z, source, Colours(colours), stages,
                VornTexture::GetTexelOffset());
}

uint32_t VornSprite::DrawSquare(const RECT* dest, float z, const RECT* source, uint32_t colour,
                                uint32_t stages) {
  return Square(this, kSquareI1, Destination(dest), z, source, Colours(colour), stages, 0.0f);
}

uint32_t VornSprite::DrawSquareRotate(const VornRect* dest, float z, const VornRect* source,
                                      const uint32_t* colours, uint32_t angle, float pivotX,
                                      float pivotY, uint32_t stages) {
  // The rectangle is read before the depth is tested, so dest must be valid even when the call
  // returns 0.
  const Edges d = Destination(dest);
  return Rotated(this, kRotateF4, d, d.left + pivotX, d.top + pivotY, angle, z, source,
                 Colours(colours), stages);
}

uint32_t VornSprite::DrawSquareRotate(const VornRect* dest, float z, const VornRect* source,
                                      uint32_t colour, uint32_t angle, float pivotX, float pivotY,
                                      uint32_t stages) {
  const Edges d = Destination(dest);
  return Rotated(this, kRotateF1, d, d.left + pivotX, d.top + pivotY, angle, z, source,
                 Colours(colour), stages);
}

uint32_t VornSprite::DrawSquareRotate(const RECT* dest, float z, const RECT* source,
                                      const uint32_t* colours, uint32_t angle, int32_t pivotX,
                                      int32_t pivotY, uint32_t stages) {
  // The pivot is added to the corner as whole numbers and converted once, after the sum.
  return Rotated(this, kRotateI4, Destination(dest), static_cast<float>(dest->left + pivotX),
                 static_cast<float>(dest->top + pivotY), angle, z, source, Colours(colours),
                 stages);
}

uint32_t VornSprite::DrawSquareRotate(const RECT* dest, float z, const RECT* source,
                                      uint32_t colour, uint32_t angle, int32_t pivotX,
                                      int32_t pivotY, uint32_t stages) {
  return Rotated(this, kRotateI1, Destination(dest), static_cast<float>(dest->left + pivotX),
                 static_cast<float>(dest->top + pivotY), angle, z, source, Colours(colour), stages);
}

uint32_t VornSprite::DrawSquareRotateXYZ(const VornRect* dest, float z, const VornRect* source,
                                         const uint32_t* colours, int32_t angleX, int32_t angleY,
                                         int32_t angleZ, uint32_t stages) {
  const int32_t angles[3] = {angleX, angleY, angleZ};
  // Perspective works with half sizes about the centre, so the full width and height are halved
  // here; the float form keeps fractions, so a width of 5 gives 2.5.
  return Perspective(this, kXyzF4, dest->GetLeft(), dest->GetTop(), dest->GetWidth() * 0.5f,
                     dest->GetHeight() * 0.5f, angles, z, source, Colours(colours), stages);
}

uint32_t VornSprite::DrawSquareRotateXYZ(const VornRect* dest, float z, const VornRect* source,
                                         uint32_t colour, int32_t angleX, int32_t angleY,
                                         int32_t angleZ, uint32_t stages) {
  const int32_t angles[3] = {angleX, angleY, angleZ};
  return Perspective(this, kXyzF1, dest->GetLeft(), dest->GetTop(), dest->GetWidth() * 0.5f,
                     dest->GetHeight() * 0.5f, angles, z, source, Colours(colour), stages);
}

uint32_t VornSprite::DrawSquareRotateXYZ(const RECT* dest, float z, const RECT* source,
                                         const uint32_t* colours, int32_t angleX, int32_t angleY,
                                         int32_t angleZ, uint32_t stages) {
  const int32_t angles[3] = {angleX, angleY, angleZ};
  // The halves are whole numbers here: a rectangle from 10 to 15 gives a half width of 2 and a
  // centre of 12, so an unturned shape spans 10 to 14.
  return Perspective(this, kXyzI4, static_cast<float>(dest->left), static_cast<float>(dest->top),
                     static_cast<float>((dest->right - dest->left) / 2),
                     static_cast<float>((dest->bottom - dest->top) / 2), angles, z, source,
                     Colours(colours), stages);
}

uint32_t VornSprite::DrawSquareRotateXYZ(const RECT* dest, float z, const RECT* source,
                                         uint32_t colour, int32_t angleX, int32_t angleY,
                                         int32_t angleZ, uint32_t stages) {
  const int32_t angles[3] = {angleX, angleY, angleZ};
  return Perspective(this, kXyzI1, static_cast<float>(dest->left), static_cast<float>(dest->top),
                     static_cast<float>((dest->right - dest->left) / 2),
                     static_cast<float>((dest->bottom - dest->top) / 2), angles, z, source,
                     Colours(colour), stages);
}

namespace {

// Brings the corners into the plain array that Quad takes, so one template can serve both the
// point and the integer overloads.
void PointCorners(const VornPoint* corners, float xy[4][2]) {
  for (int k = 0; k < 4; ++k) {
    xy[k][0] = corners[k].GetX();
    xy[k][1] = corners[k].GetY();
  }
}

void IntegerCorners(const int32_t corners[4][2], float xy[4][2]) {
  for (int k = 0; k < 4; ++k) {
    xy[k][0] = static_cast<float>(corners[k][0]);
    xy[k][1] = static_cast<float>(corners[k][1]);
  }
}

}  // namespace

uint32_t VornSprite::DrawQuad(const VornPoint* corners, float z, const VornRect* source,
                              const uint32_t* colours, uint32_t stages) {
  float xy[4][2];
  PointCorners(corners, xy);
  return Quad(this, kQuadF4, xy, z, source, Colours(colours), stages);
}

uint32_t VornSprite::DrawQuad(const VornPoint* corners, float z, const VornRect* source,
                              uint32_t colour, uint32_t stages) {
  float xy[4][2];
  PointCorners(corners, xy);
  return Quad(this, kQuadF1, xy, z, source, Colours(colour), stages);
}

uint32_t VornSprite::DrawQuad(const int32_t corners[4][2], float z, const RECT* source,
                              const uint32_t* colours, uint32_t stages) {
  float xy[4][2];
  IntegerCorners(corners, xy);
  return Quad(this, kQuadI4, xy, z, source, Colours(colours), stages);
}

uint32_t VornSprite::DrawQuad(const int32_t corners[4][2], float z, const RECT* source,
                              uint32_t colour, uint32_t stages) {
  float xy[4][2];
  IntegerCorners(corners, xy);
  return Quad(this, kQuadI1, xy, z, source, Colours(colour), stages);
}

namespace {

// Section k of a band: its centre, from the points or the two coordinate arrays.
struct BandCentres {
  // Either points is set, or x and y both are. A non-null points wins, and the coordinate arrays
  // are then not looked at.
  const VornPoint* points;
  const float* x;
  const float* y;
  float X(uint32_t k) const { return points ? points[k].GetX() : x[k]; }
  float Y(uint32_t k) const { return points ? points[k].GetY() : y[k]; }
};

// Turns n sections into n - 1 segments of two triangles each: three sections give four triangles.
// The arrays of half widths, angles and colours need n entries each, as do the centres.
template <class Source>
uint32_t Band(VornSprite* sprite, Operation op, const BandCentres& centres, float z,
              const float* halfWidths, const uint32_t* angles, const uint32_t* colours,
              const Source* source, uint32_t n) {
  if (!DepthAccepted(z)) return 0;
  OperationMemory& m = memory[op];
  // Only stage 0 is handed on, so just the first source rectangle is read. If that stage is empty,
  // the band uses the edges its overload computed last.
  VornTexture* textures[VornSprite::kMaxStages] = {sprite->GetTexture(0), nullptr, nullptr,
                                                   nullptr};
  ComputeEdges(m, textures, source, 1, VornTexture::GetTexelOffset());
  const float uL = m.edges[0][0], vT = m.edges[0][1], uR = m.edges[0][2], vB = m.edges[0][3];
  const float vz = z * (1.0f / 65536.0f);
  // Written as i + 1 < n because n - 1 would wrap round for n = 0. With no section or a single one
  // nothing is queued, the division by n - 1 below is not reached, and the call still returns 1.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // Starts from zeros, so stages 1 to 3 of a band have coordinates of 0 and not remembered edges
    // as the other shapes do.
    VornSpriteVertex left[2] = {}, right[2] = {};
    for (uint32_t j = 0; j < 2; ++j) {
      const uint32_t k = i + j;
      // The offset to the side starts along y, so at angle 0 the band runs along x. A centre of
      // (50, 40) with a half width of 8 then gives the left point (50, 32) and the right point
      // (50, 48).
      float ox = 0.0f, oy = halfWidths[k];
      VornMath::Rotate(&ox, &oy, static_cast<VornAngle>(angles[k]));
      // Spreads the source's height evenly by section number and not by distance: with five
      // sections and v from 0 to 1, section 1 lies at 0.25 even if it is close to section 0.
      const float v = vT + static_cast<float>(k) * (vB - vT) / static_cast<float>(n - 1);
      left[j].x = centres.X(k) - ox;
      left[j].y = centres.Y(k) - oy;
      right[j].x = centres.X(k) + ox;
      right[j].y = centres.Y(k) + oy;
      left[j].tex[0][0] = uL;
      right[j].tex[0][0] = uR;
      left[j].tex[0][1] = right[j].tex[0][1] = v;
      left[j].diffuse = right[j].diffuse = colours[k];
      left[j].z = right[j].z = vz;
      left[j].rhw = right[j].rhw = 1.0f;
    }
    // The two triangles meet along the line from right[0] to left[1]. Fresh copies are passed
    // because AddTriangle moves its vertices. The next segment works out the section it shares
    // with this one from the same inputs, so both get equal positions and the band has no gap.
    VornSpriteVertex first[3] = {left[0], right[0], left[1]};
    sprite->AddTriangle(first, z);
    VornSpriteVertex second[3] = {left[1], right[1], right[0]};
    sprite->AddTriangle(second, z);
  }
  return 1;
}

}  // namespace

uint32_t VornSprite::DrawBand(const VornPoint* centres, float z, const float* halfWidths,
                              const uint32_t* angles, const uint32_t* colours,
                              const VornRect* source, uint32_t n) {
  return Band(this, kBandF, BandCentres{centres, nullptr, nullptr}, z, halfWidths, angles, colours,
              source, n);
}

uint32_t VornSprite::DrawBand(const float* x, const float* y, float z, const float* halfWidths,
                              const uint32_t* angles, const uint32_t* colours, const RECT* source,
                              uint32_t n) {
  return Band(this, kBandI, BandCentres{nullptr, x, y}, z, halfWidths, angles, colours, source, n);
}
