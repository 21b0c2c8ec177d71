// The vertex-shader generator: the vs.1.1 fragments for each descriptor value, the vertex
// declarations of the four transforms, the fragment fetches and Generate.
//
// Register contract between the fragments: the transform leaves the object-space position in r0
// (w = 1), the clip-space position in r1 and the object-space normal in r2 (w = 1); the colour
// fragment writes oD0, the texture fragment oT0 and/or oT1, the fog fragment oFog.x or nothing.
// r3 to r11 are scratch.
#include <cstring>
#include <initializer_list>

#include "engine/scene/shader.h"
#include "platform/d3d8shader.h"

namespace {

// Transforms.

// The three-bone blend of position P and normal N (v0/v1, or r6/r7 after a morph).
#define VORN_BONE_BLEND(P, N)            \
  "mul r3.xyzw, v5.zyxw, c[0].wwww\n"    \
  "; bone 1\n"                           \
  "mov a0.x, r3.x\n"                     \
  "m4x3 r4, " P                          \
  ", c[a0.x + 26]\n"                     \
  "m3x3 r5, " N                          \
  ", c[a0.x + 26]\n"                     \
  "mul r0.xyz, r4.xyz, v4.xxx\n"         \
  "mul r2.xyz, r5.xyz, v4.xxx\n"         \
  "; bone 2\n"                           \
  "mov a0.x, r3.y\n"                     \
  "m4x3 r4, " P                          \
  ", c[a0.x + 26]\n"                     \
  "m3x3 r5, " N                          \
  ", c[a0.x + 26]\n"                     \
  "mad r0.xyz, r4.xyz, v4.yyy, r0.xyz\n" \
  "mad r2.xyz, r5.xyz, v4.yyy, r2.xyz\n" \
  "; bone 3\n"                           \
  "mov a0.x, r3.z\n"                     \
  "m4x3 r4, " P                          \
  ", c[a0.x + 26]\n"                     \
  "m3x3 r5, " N                          \
  ", c[a0.x + 26]\n"                     \
  "mad r0.xyz, r4.xyz, v4.zzz, r0.xyz\n" \
  "mad r2.xyz, r5.xyz, v4.zzz, r2.xyz\n" \
  "mov r0.w, c[0].z\n"                   \
  "mov r2.w, c[0].z\n"

// Push along the normal by c12.y, then to clip space.
#define VORN_PUSH_AND_PROJECT    \
  "mad r0, r2, c[12].yyyw, r0\n" \
  "m4x4 r1, r0, c[20]\n"         \
  "mov oPos, r1\n"

// Blends linearly between two shapes: P = (DP - SRC_P) * c12.z + SRC_P, and likewise for N. With
// c12.z = 0.25, a source of 2 and a target of 6 give 4 * 0.25 + 2 = 3. The separate mov is needed
// because a vs.1.1 instruction may read only one input register. Float3 inputs arrive with w = 1,
// which cancels in the sub and returns in the mad, so w stays 1.
#define VORN_MORPH(P, N, DP, DN, SRC_P, SRC_N)     \
  "mov " P ".xyzw, " DP                            \
  ".xyzw\n"                                        \
  "sub " P ".xyzw, " P ".xyzw, " SRC_P             \
  ".xyzw\n"                                        \
  "mad " P ".xyzw, " P ".xyzw, c[12].zzzz, " SRC_P \
  ".xyzw\n"                                        \
  "mov " N ".xyzw, " DN                            \
  ".xyzw\n"                                        \
  "sub " N ".xyzw, " N ".xyzw, " SRC_N             \
  ".xyzw\n"                                        \
  "mad " N ".xyzw, " N ".xyzw, c[12].zzzz, " SRC_N ".xyzw\n"

// The w lane of the mad multiplies by c12.w, which must be 0 for r0.w to stay 1. The clip position
// is built in r1 and then copied, because oPos cannot be read back by later fragments.
const char kTransformStatic[] =
    "vs.1.1\n"
    "; transform: static\n"
    "mov r2, v1\n"
    "mad r0, r2, c[12].yyyw, v0\n"
    "m4x4 r1, r0, c[20]\n"
    "mov oPos, r1\n";

const char kTransformMorph[] =
    "vs.1.1\n"
    "; transform: morph (c12.z: 0 first shape, 1 second)\n" VORN_MORPH("r0", "r2", "v2", "v3", "v0",
                                                                       "v1") VORN_PUSH_AND_PROJECT;

// The indices are declared as a colour, so they arrive as 0..1 values with red and blue exchanged;
// .zyxw undoes that and c0.w scales them to register offsets from c26. vs.1.1 has one address
// component, so a0.x is reloaded for each bone. The blend writes only xyz, hence the explicit w =
// 1 before the push reads it.
const char kTransformSkin[] =
    "vs.1.1\n"
    "; transform: three bones, indices in v5, weights in v4\n" VORN_BONE_BLEND("v0", "v1")
        VORN_PUSH_AND_PROJECT;

// Morphs into r6 and r7, not r0 and r2: bone 1 overwrites r0 and r2 while bones 2 and 3 still need
// the unblended position and normal.
const char kTransformMorphSkin[] =
    "vs.1.1\n"
    "; transform: morph, then three bones\n" VORN_MORPH("r6", "r7", "v2", "v3", "v0", "v1")
        VORN_BONE_BLEND("r6", "r7") VORN_PUSH_AND_PROJECT;

// Colours.

const char kColorNone[] =
    "; color: white\n"
    "mov oD0.rgba, c[0].zzzz\n";

const char kColorVertex[] =
    "; color: vertex\n"
    "mov oD0.rgba, v6.rgba\n";

const char kColorDiffuse[] =
    "; color: material\n"
    "mov oD0.rgba, c[11].rgba\n";

// One dot product per lane of r3, so a single add biases all four by c2.w: a dot of 0.5 with a
// bias of 0.2 weights that light's colour by 0.7. The normal in r2 is in object space, so c3 to c6
// must be too. Alpha is set to 1 before the multiply, which lets the material's alpha through.
const char kColorLight[] =
    "; color: four directional lights\n"
    "dp3 r3.x, r2.xyz, c[3].xyz\n"
    "dp3 r3.y, r2.xyz, c[4].xyz\n"
    "dp3 r3.z, r2.xyz, c[5].xyz\n"
    "dp3 r3.w, r2.xyz, c[6].xyz\n"
    "add r3.xyzw, r3.xyzw, c[2].wwww\n"
    "mul r4.rgb, r3.xxx, c[7].rgb\n"
    "mad r4.rgb, r3.yyy, c[8].rgb, r4.rgb\n"
    "mad r4.rgb, r3.zzz, c[9].rgb, r4.rgb\n"
    "mad r4.rgb, r3.www, c[10].rgb, r4.rgb\n"
    "mov r4.a, c[0].z\n"
    "mul r4.rgba, r4.rgba, c[11].rgba\n"
    "min oD0.rgba, r4.rgba, c[0].zzzz\n";

// The second dot product, scaled and biased by c0.x, becomes the weight of a blend from c8 to c7;
// with c0.x at one half, -1..1 maps to 0..1. c8 is first copied to r5 because an instruction may
// read only one constant register. The light is capped at 1 before the material multiply, whereas
// the four-light fragment caps after it.
const char kColorHemisphere[] =
    "; color: directional light times hemisphere\n"
    "dp3 r3.x, r2.xyz, c[3].xyz\n"
    "add r3.x, r3.x, c[2].w\n"
    "mul r6.rgb, r3.xxx, c[7].rgb\n"
    "dp3 r3.x, r2.xyz, c[4].xyz\n"
    "mov r4.x, c[0].x\n"
    "mad r3.x, r3.x, r4.x, r4.x\n"
    "mov r5.rgb, c[8].rgb\n"
    "sub r5.rgb, c[7].rgb, r5.rgb\n"
    "mad r7.rgb, r5.rgb, r3.xxx, c[8].rgb\n"
    "mul r9.rgb, r6.rgb, r7.rgb\n"
    "min r9.rgb, r9.rgb, c[0].zzz\n"
    "mov r9.a, c[0].z\n"
    "mul oD0.rgba, r9.rgba, c[11].rgba\n";

const char kColorDepth[] =
    "; color: depth z / w\n"
    "rcp r4.x, r1.w\n"
    "mul r4.x, r1.z, r4.x\n"
    "mov oD0.rgb, r4.xxx\n"
    "mov oD0.a, c[0].z\n";

// Texture coordinate blocks, each writing stage S.

#define VORN_UV(S) "add oT" #S ".xy, v7.xy, c[1].xy\n"

// Maps the cosine between normal and light to a coordinate, the same in x and y. With c0.x at one
// half, a surface edge-on to the light (cosine 0) reads the middle of the texture.
#define VORN_TOON(S)              \
  "dp3 r11.w, r2.xyz, c[3].xyz\n" \
  "add r11.w, r11.w, c[0].z\n"    \
  "mul oT" #S ".xy, r11.w, c[0].x\n"

#define VORN_REFLECT(S)                     \
  "m4x4 r8, r0, c[16]\n"                    \
  "m3x3 r9, r2, c[16]\n"                    \
  "sub r10.xyz, c[2].xyz, r8.xyz\n"         \
  "dp3 r10.w, r10.xyz, r10.xyz\n"           \
  "rsq r10.w, r10.w\n"                      \
  "mul r10.xyz, r10.xyz, r10.w\n"           \
  "dp3 r9.w, r10, r9\n"                     \
  "add r9.w, r9.w, r9.w\n"                  \
  "mad r11.xyz, r9.www, r9.xyz, -r10.xyz\n" \
  "mul r11.xy, r11.xy, c[0].xy\n"           \
  "add oT" #S ".xy, r11.xy, c[0].xx\n"

// Divides clip xy by w to get a screen position, remaps it with c0, then shifts it by the
// transformed normal's xy times c12.x. A c12.x of 0 leaves the plain screen lookup.
#define VORN_STEALTH(S)           \
  "rcp r11.w, r1.w\n"             \
  "mul r11.xy, r1.xy, r11.w\n"    \
  "mul r11.xy, r11.xy, c[0].xy\n" \
  "add r11.xy, r11.xy, c[0].xx\n" \
  "m3x2 r10, r2, c[16]\n"         \
  "mad oT" #S ".xy, r10.xy, c[12].xx, r11.xy\n"

// Projects the object-space position through the matrix at c16 and divides by w before the remap.
// Reflection, stealth and shadow all take their matrix from c16, so the caller must load the one
// that suits the chosen texture value; no table entry combines two of them.
#define VORN_SHADOW(S)            \
  "m4x4 r10, r0, c[16]\n"         \
  "rcp r10.w, r10.w\n"            \
  "mul r10.xy, r10.xy, r10.w\n"   \
  "mul r10.xy, r10.xy, c[0].xy\n" \
  "add oT" #S ".xy, r10.xy, c[0].xx\n"

const char kTextureUv[] = "; texture: uv\n" VORN_UV(0);
const char kTextureToonUv[] = "; texture: toon, uv\n" VORN_UV(1) VORN_TOON(0);
const char kTextureStealthUv[] = "; texture: stealth, uv\n" VORN_UV(1) VORN_STEALTH(0);
const char kTextureReflectUv[] = "; texture: reflection, uv\n" VORN_UV(1) VORN_REFLECT(0);
const char kTextureShadowUv[] = "; texture: shadow, uv\n" VORN_UV(1) VORN_SHADOW(0);
const char kTextureUvToon[] = "; texture: uv, toon\n" VORN_UV(0) VORN_TOON(1);
const char kTextureUvStealth[] = "; texture: uv, stealth\n" VORN_UV(0) VORN_STEALTH(1);
const char kTextureUvReflect[] = "; texture: uv, reflection\n" VORN_UV(0) VORN_REFLECT(1);
const char kTextureUvShadow[] = "; texture: uv, shadow\n" VORN_UV(0) VORN_SHADOW(1);
// Both blocks use r11, which works because each has written its oT register before the next one
// starts.
const char kTextureToonReflect[] = "; texture: toon, reflection\n" VORN_TOON(0) VORN_REFLECT(1);
const char kTextureReflectToon[] = "; texture: reflection, toon\n" VORN_REFLECT(0) VORN_TOON(1);

// Fog.

const char kFogNone[] = "; fog: none\n";

// A linear ramp, depth * c1.z + c1.w. For fog from 10 to 110 the constants would be -0.01 and 1.1,
// giving 0.5 at depth 60.
const char kFogLinear[] =
    "; fog: linear in depth\n"
    "dp4 r9.x, r0, c[15]\n"
    "mad oFog.x, r9.x, c[1].z, c[1].w\n";

// vs.1.1 has no square root, so the length comes from x * rsq(x): for (3, 0, 4) that is 25 * 0.2 =
// 5.
const char kFogRange[] =
    "; fog: by distance\n"
    "dp4 r5.x, r0, c[13]\n"
    "dp4 r5.y, r0, c[14]\n"
    "dp4 r5.z, r0, c[15]\n"
    "dp3 r6.x, r5, r5\n"
    "rsq r6.y, r6.x\n"
    "mul r6.z, r6.x, r6.y\n"
    "mad oFog.x, r6.z, c[1].z, c[1].w\n";

struct Entry {
  uint32_t value;
  const char* text;
};

// clang-format off
constexpr Entry kTransforms[] = {
    {VS_TRANSFORM_STATIC, kTransformStatic}, {VS_TRANSFORM_MORPH, kTransformMorph},
    {VS_TRANSFORM_SKIN, kTransformSkin},     {VS_TRANSFORM_MORPH_SKIN, kTransformMorphSkin}};
constexpr Entry kColors[] = {
    {VS_COLOR_NONE, kColorNone},   {VS_COLOR_VERTEX, kColorVertex},
    {VS_COLOR_DIFFUSE, kColorDiffuse}, {VS_COLOR_LIGHT, kColorLight},
    {VS_COLOR_HEMISPHERE, kColorHemisphere}, {VS_COLOR_DEPTH, kColorDepth}};
constexpr Entry kTextures[] = {
    {VS_TEXTURE_UV, kTextureUv},                 {VS_TEXTURE_TOON_UV, kTextureToonUv},
    {VS_TEXTURE_STEALTH_UV, kTextureStealthUv},  {VS_TEXTURE_REFLECT_UV, kTextureReflectUv},
    {VS_TEXTURE_SHADOW_UV, kTextureShadowUv},    {VS_TEXTURE_UV_TOON, kTextureUvToon},
    {VS_TEXTURE_UV_STEALTH, kTextureUvStealth},  {VS_TEXTURE_UV_REFLECT, kTextureUvReflect},
    {VS_TEXTURE_UV_SHADOW, kTextureUvShadow},    {VS_TEXTURE_TOON_REFLECT, kTextureToonReflect},
    {VS_TEXTURE_REFLECT_TOON, kTextureReflectToon}};
// VS_FOG_NONE still needs a text, if only a comment line, because Generate takes a null fragment
// as an invalid field.
constexpr Entry kFogs[] = {
    {VS_FOG_NONE, kFogNone}, {VS_FOG_LINEAR, kFogLinear}, {VS_FOG_RANGE, kFogRange}};

// Declarations: stream 0; position, normal (and the second shape), weights and bone indices,
// colour, texture coordinate.
constexpr uint32_t kDeclStatic[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(6, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
// Elements are packed in the order listed, so this vertex takes 12 * 4 + 4 + 8 = 60 bytes against
// 36 for the static one. Register numbers must match the v registers the fragments read.
constexpr uint32_t kDeclMorph[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(2, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
    D3DVSD_REG(6, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
constexpr uint32_t kDeclSkin[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(6, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
constexpr uint32_t kDeclMorphSkin[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(2, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
    D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(6, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
// clang-format on

template <size_t N>
const char* Find(const Entry (&table)[N], uint32_t value) {
  for (const Entry& e : table)
    if (e.value == value) return e.text;
  return nullptr;
}

// Clears the whole buffer, then copies at most size - 1 characters, so the result is terminated
// even when cut short. A size of 4 and a ten-character fragment give three characters and a return
// of 3. The count excludes the terminator, and a null fragment leaves an empty string.
uint32_t Fetch(const char* fragment, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::memset(buffer, 0, size);
  if (!fragment) return 0;
  const size_t length = std::strlen(fragment);
  const uint32_t n = length < size - 1 ? static_cast<uint32_t>(length) : size - 1;
  std::memcpy(buffer, fragment, n);
  return n;
}

// Scratch of the generator (module-wide, like the rest of the 3D layer's scratch).
char generatedText[65536];
// Both buffers are shared by all instances, so calls to Generate must not overlap. A fragment
// beyond 4095 characters would be cut by Fetch without an error.
char fragmentBuffer[4096];

}  // namespace

namespace vorn_shader {
const char* TransformFragment(uint32_t transform) { return Find(kTransforms, transform); }
const char* ColorFragment(uint32_t color) { return Find(kColors, color); }
const char* TextureFragment(uint32_t texture) { return Find(kTextures, texture); }
const char* FogFragment(uint32_t fog) { return Find(kFogs, fog); }
}  // namespace vorn_shader

const uint32_t* VornVertexShader::GetDeclaration(const VornShaderDesc* desc) {
  if (!desc) return nullptr;
  switch (desc->transform) {
    case VS_TRANSFORM_STATIC: return kDeclStatic;
    case VS_TRANSFORM_MORPH: return kDeclMorph;
    case VS_TRANSFORM_SKIN: return kDeclSkin;
    case VS_TRANSFORM_MORPH_SKIN: return kDeclMorphSkin;
    default: return nullptr;
  }
}

uint32_t VornVertexShader::GetTransformFragment(char* buffer, uint32_t size,
                                                const VornShaderDesc* desc) {
  return Fetch(desc ? vorn_shader::TransformFragment(desc->transform) : nullptr, buffer, size);
}

uint32_t VornVertexShader::GetColorFragment(char* buffer, uint32_t size,
                                            const VornShaderDesc* desc) {
  return Fetch(desc ? vorn_shader::ColorFragment(desc->color) : nullptr, buffer, size);
}

uint32_t VornVertexShader::GetTextureFragment(char* buffer, uint32_t size,
                                              const VornShaderDesc* desc) {
  return Fetch(desc ? vorn_shader::TextureFragment(desc->texture) : nullptr, buffer, size);
}

uint32_t VornVertexShader::GetFogFragment(char* buffer, uint32_t size, const VornShaderDesc* desc) {
  return Fetch(desc ? vorn_shader::FogFragment(desc->fog) : nullptr, buffer, size);
}

// On refusal the descriptor's key is left untouched. Since the transform is checked first,
// GetDeclaration cannot return null further down.
bool VornVertexShader::Generate(VornShaderDesc* desc) {
  if (!desc) return false;
  // A field outside its table has no fragment: refuse before anything is assembled.
  if (!vorn_shader::TransformFragment(desc->transform) ||
      !vorn_shader::ColorFragment(desc->color) || !vorn_shader::TextureFragment(desc->texture) ||
      !vorn_shader::FogFragment(desc->fog))
    return false;
  std::memset(generatedText, 0, sizeof generatedText);
  std::memset(fragmentBuffer, 0, sizeof fragmentBuffer);
  const uint32_t* declaration = GetDeclaration(desc);
  size_t used = 0;
  using Fetcher = uint32_t (VornVertexShader::*)(char*, uint32_t, const VornShaderDesc*);
  // The transform has to come first: it carries the vs.1.1 line and fills r0, r1 and r2 for the
  // others.
  for (Fetcher fetch :
       {&VornVertexShader::GetTransformFragment, &VornVertexShader::GetColorFragment,
        &VornVertexShader::GetTextureFragment, &VornVertexShader::GetFogFragment}) {
    const uint32_t n = (this->*fetch)(fragmentBuffer, sizeof fragmentBuffer, desc);
    // Using >= keeps one zero byte free; the copies carry no terminator, so the text ends at the
    // cleared byte behind them.
    if (used + n >= sizeof generatedText) return false;
    std::memcpy(generatedText + used, fragmentBuffer, n);
    used += n;
  }
  // The OR identifies a combination only while the four fields occupy separate bits. The key is
  // set before creation, so it also changes when CreateFromMemory fails.
  desc->key = desc->transform | desc->color | desc->texture | desc->fog;
  return CreateFromMemory(generatedText, declaration);
}
