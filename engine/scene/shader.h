// Vertex and pixel shaders of the 3D layer. A shader object owns the device's shader handle and
// the assembled tokens. Vertex shaders come from assembler files, from text, or from the
// generator, which joins four vs.1.1 fragments chosen by a VornShaderDesc (transform, colour,
// texture coordinates, fog) and goes with one of four vertex declarations.
//
// Constant registers the generated shaders read (the mesh fills them):
//   c0  (0.5, -0.5, 1.0, 765.01)      c1  (u offset, v offset, fog scale, fog bias)
//   c2  (eye x, y, z, lighting bias)  c3-c6 light directions   c7-c10 light colours
//   c11 material diffuse              c12 (stealth scale, normal push, morph weight, 0)
//   c13-c15 fog matrix                c16-c19 texture-mode matrix
//   c20-c23 world x view x projection c26 + 3b: bone b (4 x 3), all matrices transposed
#pragma once

#include <cstdint>

#include "engine/core/object.h"

struct ID3DXBuffer;

// Descriptor values; each field holds one value of its group.
constexpr uint32_t VS_TRANSFORM_STATIC = 0x1;
constexpr uint32_t VS_TRANSFORM_MORPH = 0x2;
constexpr uint32_t VS_TRANSFORM_SKIN = 0x4;
constexpr uint32_t VS_TRANSFORM_MORPH_SKIN = 0x8;
constexpr uint32_t VS_COLOR_NONE = 0x100;
constexpr uint32_t VS_COLOR_VERTEX = 0x200;
constexpr uint32_t VS_COLOR_DIFFUSE = 0x400;
constexpr uint32_t VS_COLOR_LIGHT = 0x800;
constexpr uint32_t VS_COLOR_HEMISPHERE = 0x1000;
constexpr uint32_t VS_COLOR_DEPTH = 0x2000;
constexpr uint32_t VS_TEXTURE_UV = 0x10000;
constexpr uint32_t VS_TEXTURE_TOON_UV = 0x20000;
constexpr uint32_t VS_TEXTURE_STEALTH_UV = 0x40000;
constexpr uint32_t VS_TEXTURE_REFLECT_UV = 0x80000;
constexpr uint32_t VS_TEXTURE_SHADOW_UV = 0x100000;
constexpr uint32_t VS_TEXTURE_UV_TOON = 0x200000;
constexpr uint32_t VS_TEXTURE_UV_STEALTH = 0x400000;
constexpr uint32_t VS_TEXTURE_UV_REFLECT = 0x800000;
constexpr uint32_t VS_TEXTURE_UV_SHADOW = 0x1000000;
constexpr uint32_t VS_TEXTURE_TOON_REFLECT = 0x2000000;
constexpr uint32_t VS_TEXTURE_REFLECT_TOON = 0x4000000;
constexpr uint32_t VS_FOG_NONE = 0x10000000;
constexpr uint32_t VS_FOG_LINEAR = 0x20000000;
constexpr uint32_t VS_FOG_RANGE = 0x40000000;

struct VornShaderDesc {
  uint32_t transform;
  uint32_t color;
  uint32_t texture;
  uint32_t fog;
  uint32_t key;  // written by Generate: transform | color | texture | fog
};

class VornShader : public VornObject {
 public:
  static constexpr uint32_t kNoHandle = 0xFFFFFFFF;

  // Module start and stop (with the graphics device): Initialize empties the list and returns 1;
  // Finalize releases every shader on it.
  static uint32_t Initialize();
  static void Finalize();
  // The module's list (vertex and pixel shaders), for tests and walkers.
  static VornObjectList* GetList();

  virtual uint32_t GetHandle() { return handle_; }
  // The assembled tokens; no reference is added.
  virtual ID3DXBuffer* GetCode() { return code_; }

 protected:
  VornShader() = default;
  ~VornShader() override;
  // Releases the code buffer (the handle is the derived class's to delete).
  void DropCode();
  // Assemble a file (relative paths from the executable's folder) or text into code_.
  bool AssembleFile(const char* path);
  bool AssembleText(const char* text);

  uint32_t handle_ = kNoHandle;
  ID3DXBuffer* code_ = nullptr;
};

class VornVertexShader : public VornShader {
 public:
  ~VornVertexShader() override;
  // Assemble, then create the device shader with the declaration. True when both succeed.
  virtual bool CreateFromFile(const char* path, const uint32_t* declaration);
  virtual bool CreateFromMemory(const char* text, const uint32_t* declaration);
  // Builds the descriptor's program, writes its key and creates it. A field outside its table
  // gives false at once: nothing is assembled and the device is not called.
  virtual bool Generate(VornShaderDesc* desc);
  // The declaration for the descriptor's transform; null for any other value.
  virtual const uint32_t* GetDeclaration(const VornShaderDesc* desc);
  virtual void Reserved(uint32_t, uint32_t) {}
  // Fill the buffer with zeros and copy at most size - 1 characters of the fragment the field
  // selects; return the count (0 for a field outside its table).
  virtual uint32_t GetTransformFragment(char* buffer, uint32_t size, const VornShaderDesc* desc);
  virtual uint32_t GetColorFragment(char* buffer, uint32_t size, const VornShaderDesc* desc);
  virtual uint32_t GetTextureFragment(char* buffer, uint32_t size, const VornShaderDesc* desc);
  virtual uint32_t GetFogFragment(char* buffer, uint32_t size, const VornShaderDesc* desc);

 private:
  // Gives up the device shader and the code the object holds (a second creation call).
  void Drop();
  bool CreateOnDevice(const uint32_t* declaration);
};

class VornPixelShader : public VornShader {
 public:
  ~VornPixelShader() override;
  virtual bool CreateFromFile(const char* path);
  virtual bool CreateFromMemory(const char* text);

 private:
  void Drop();
  bool CreateOnDevice();
};

// A new shader object without handle or code, reference count 1, at the end of the list; null
// when memory runs out.
VornVertexShader* CreateVertexShader();
VornPixelShader* CreatePixelShader();

// The fragment texts the generator joins, by descriptor value; null for a value outside the
// tables.
namespace vorn_shader {
const char* TransformFragment(uint32_t transform);
const char* ColorFragment(uint32_t color);
const char* TextureFragment(uint32_t texture);
const char* FogFragment(uint32_t fog);
}  // namespace vorn_shader
