// The software rasterizer of the Direct3D 8 device.
//
// The device hands a draw over as plain data: the current state snapshot (render states, texture
// stage states, viewport, bound textures, depth buffer), the render target, and the vertices as
// the program passed them. Nothing here knows the device's own classes, so tests drive the
// rasterizer directly on memory buffers.
//
// Rules followed: pixel centres at integer coordinates, the top-left fill convention, points as
// one-pixel screen-aligned squares under the same rule, lines one pixel wide stepped along their
// major axis (the last pixel drawn while D3DRS_LASTPIXEL is TRUE), perspective-correct
// attributes (rhw), flat shading from the first vertex of each triangle, culling in screen space
// (clockwise on screen is the front side), the viewport as the clip rectangle.
//
// What the device may advertise: all five D3DBLENDOPs and all D3DBLEND factors; texture-stage
// operations DISABLE to MODULATEINVCOLOR_ADDALPHA, DOTPRODUCT3, MULTIPLYADD and LERP with the
// COMPLEMENT and ALPHAREPLICATE modifiers, up to 8 stages; filters POINT and LINEAR (others filter
// bilinearly); address modes WRAP, MIRROR, CLAMP, BORDER, MIRRORONCE; alpha test with every
// D3DCMPFUNC; depth test on D16, D32, D24S8, D24X8; dithering of 16-bit targets; colour write
// masks. Not done: vertex and table fog modes, stencil, the TEMP register, bump mapping, mipmaps.
//
// Entry points for the device:
//   DefaultDrawState  - a snapshot holding Direct3D 8's initial render and stage states
//   Draw              - DrawPrimitiveUP (and later the buffered draws, which expand to this)
//   Fill, FillDepth   - Clear of one rectangle of a colour or depth surface
//   PackColor/UnpackColor, BytesPerPixel - pixel format helpers (Present, Clear, copies)
#pragma once

#include <cstdint>

#include "platform/d3d8types.h"
#include "platform/d3dmatrix.h"
#include "platform/win32_types.h"

namespace d3d8ps {
struct Program;
}

namespace d3d8raster {

// A surface in system memory, in its D3DFORMAT layout. bits points at pixel (0, 0); pitch is
// the byte distance between rows.
struct Target {
  BYTE* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

class TexelBlocks;

// A bound texture level. bits == nullptr means the stage has no texture: a colour or alpha
// operation of that stage that reads the texture passes the current value through instead.
// blocks: where the owner keeps the level's texel blocks (texel_blocks.h), or nullptr.
struct Texture {
  const BYTE* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  TexelBlocks* blocks = nullptr;
};

constexpr int kRenderStateCount = 256;
constexpr int kClipPlaneCount = 6;

// What the fixed-function vertex stage reads for untransformed (D3DFVF_XYZ) vertices: the
// world, view and projection matrices, the user clip planes (world space, enabled by
// D3DRS_CLIPPLANEENABLE) and the material record (lighting without lights reads only its
// emissive, ambient and diffuse alpha terms).
struct VertexProcessing {
  D3DMATRIX world, view, projection;
  float clipPlanes[kClipPlaneCount][4];
  D3DMATERIAL8 material;
};
constexpr int kStageCount = 8;
constexpr int kStageStateCount = 32;

// Everything a draw reads besides the target and the vertices. render[] and stage[][] are indexed
// by D3DRENDERSTATETYPE and D3DTEXTURESTAGESTATETYPE; float states (POINTSIZE, ...) hold their
// bit pattern as Direct3D stores them. depth.bits == nullptr means no depth buffer.
struct DrawState {
  DWORD render[kRenderStateCount];
  DWORD stage[kStageCount][kStageStateCount];
  D3DVIEWPORT8 viewport;
  Texture textures[kStageCount];
  Target depth;
  VertexProcessing vertex;
  // A pixel shader runs in place of the texture-stage cascade (nullptr: the cascade), reading
  // the textures, texture coordinate sets, address modes, filters and bump-environment states of
  // stages 0-3 and the constant registers c0-c7. The program must outlive the draws that use it.
  const d3d8ps::Program* pixelShader = nullptr;
  float pixelConstants[8][4] = {};
  // 0: the rasterizer compares the states that select its pipeline on every draw. Otherwise a
  // value from NextGeneration() that the owner replaces whenever one of the states above changes:
  // two draws with the same non-zero generation select the same pipeline without a comparison.
  uint64_t generation = 0;
};

// A generation no snapshot has had yet (unique across threads and devices; never 0).
uint64_t NextGeneration();

// Direct3D 8's initial state: every state at its documented default, the viewport covering
// width x height, no textures, no depth buffer, identity transforms, zero clip planes and the
// default material (diffuse 1, 1, 1, 0; everything else 0). zEnable is the device's D3DRS_ZENABLE
// default (TRUE when it was created with an automatic depth buffer).
void DefaultDrawState(DrawState* state, int width, int height, bool zEnable);

// Vertex formats the rasterizer draws: pre-transformed positions (D3DFVF_XYZRHW) or untransformed
// ones (D3DFVF_XYZ, with or without NORMAL) with any of DIFFUSE, SPECULAR, PSIZE and up to eight
// texture coordinate sets. Others (blend weights) draw nothing.
//
// Untransformed vertices go through position x WORLD x VIEW x PROJECTION, the colour stage
// (LIGHTING FALSE: the vertex colours pass, opaque white when absent; TRUE: the result of no
// active light, emissive + AMBIENT x ambient source with the diffuse source's alpha), clipping
// in homogeneous space (near, far, enabled user planes, and the sides beyond a guard band),
// the divide by w and the viewport mapping (MinZ..MaxZ), then the same rasterization.
//
// Fog (D3DRS_FOGENABLE): each vertex's factor is its specular alpha / 255 (0 without specular),
// interpolated across the primitive; the colour goes from FOGCOLOR (factor 0) to the shaded
// colour (factor 1). Vertex and table fog modes other than NONE are not done.
bool IsDrawableFvf(DWORD fvf);
// Bytes of one vertex of this format (0 for an unknown position type).
UINT FvfStride(DWORD fvf);

// Draws primitiveCount primitives of the given type from the vertices (stride bytes apart) into
// the target. Vertices must hold as many as the primitive type needs for primitiveCount; the
// caller validates that. Unsupported formats or an unsupported target draw nothing.
void Draw(const DrawState& state, const Target& target, D3DPRIMITIVETYPE type, UINT primitiveCount,
          const void* vertices, UINT stride, DWORD fvf);

// A vertex a vertex shader has processed: clip-space position (x, y, z, w), colours 0..1
// (r, g, b, a), texture coordinate sets (u, v, w, q), the fog factor (0 all fog .. 1 none) and the
// point size.
struct ShadedVertex {
  float position[4];
  float diffuse[4];
  float specular[4];
  float tex[8][4];
  float fog;
  float pointSize;
};
// Draws shaded vertices (in the order the primitives consume them) through the same clipping
// (user planes in clip space), divide by w, viewport mapping and rasterization as untransformed
// ones.
void DrawShaded(const DrawState& state, const Target& target, D3DPRIMITIVETYPE type,
                UINT primitiveCount, const ShadedVertex* vertices);

// Clear: the rectangle (clipped to the surface) filled with the colour in the surface's format.
void Fill(const Target& target, RECT rect, D3DCOLOR color);
// Clear of a depth buffer (D16, D16_LOCKABLE, D32, D24S8, D24X8): z in [0, 1] scaled to the
// format; stencil bits are set to stencil where the format has them.
void FillDepth(const Target& depth, RECT rect, float z, DWORD stencil);

// Pixel formats: bytes per pixel of the colour formats handled here (0 for others).
int BytesPerPixel(D3DFORMAT format);
// One pixel of the format as 0xAARRGGBB; narrow channels are widened by repeating their high
// bits, formats without alpha read alpha 0xFF. Unknown formats read 0.
D3DCOLOR UnpackColor(D3DFORMAT format, const BYTE* pixel);
// Writes 0xAARRGGBB in the format, each channel truncated to its width; unused (X) bits are set.
void PackColor(D3DFORMAT format, D3DCOLOR color, BYTE* pixel);
// Same as PackColor, but with a 4x4 ordered dither at screen position (x, y) on the colour
// channels of 16-bit formats.
void PackColorDithered(D3DFORMAT format, D3DCOLOR color, int x, int y, BYTE* pixel);

}  // namespace d3d8raster
