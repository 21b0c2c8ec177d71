// Shader objects: generation over every descriptor, the fragments' contents and fetches, the
// device calls of creation and destruction, files relative to the executable, and a pixel
// shader's pixels.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/graphics_fixture.h"
#include "engine/scene/shader.h"
#include "platform/d3dx8.h"
#include "platform/testing/d3d8.h"

namespace {

// Checks shader objects from several sides: token streams of generated programs, text copied from
// fragments, counted device calls, files on disk and pixels drawn. The tables list the accepted
// values of the four descriptor fields, and the exhaustive test runs through their full product.
// Shaders enter the module's list when created and leave it on Release(); those a test does not
// release are left to Finalize() in TearDown(), which must run while the device still exists.
constexpr uint32_t kTransforms[] = {VS_TRANSFORM_STATIC, VS_TRANSFORM_MORPH, VS_TRANSFORM_SKIN,
                                    VS_TRANSFORM_MORPH_SKIN};
constexpr uint32_t kColors[] = {VS_COLOR_NONE,  VS_COLOR_VERTEX,     VS_COLOR_DIFFUSE,
                                VS_COLOR_LIGHT, VS_COLOR_HEMISPHERE, VS_COLOR_DEPTH};
constexpr uint32_t kTextures[] = {
    VS_TEXTURE_UV,        VS_TEXTURE_TOON_UV,      VS_TEXTURE_STEALTH_UV,  VS_TEXTURE_REFLECT_UV,
    VS_TEXTURE_SHADOW_UV, VS_TEXTURE_UV_TOON,      VS_TEXTURE_UV_STEALTH,  VS_TEXTURE_UV_REFLECT,
    VS_TEXTURE_UV_SHADOW, VS_TEXTURE_TOON_REFLECT, VS_TEXTURE_REFLECT_TOON};
constexpr uint32_t kFogs[] = {VS_FOG_NONE, VS_FOG_LINEAR, VS_FOG_RANGE};

// What a program's tokens show: instruction count, written outputs, read inputs.
struct Shape {
  // Counts instruction tokens of the assembled code, not lines of source.
  int instructions = 0;
  bool writesFog = false;
  bool writesT[8] = {};
  // Indexed by input register, so readsV[7] tells whether v7 is read.
  bool readsV[16] = {};
};

// Walks the assembled code one token at a time and relies on the Direct3D 8 layout, in which an
// instruction token is followed by its destination and then its sources.
Shape ShapeOf(ID3DXBuffer* code) {
  Shape s;
  const auto* t = static_cast<const DWORD*>(code->GetBufferPointer());
  const size_t n = code->GetBufferSize() / 4;
  bool dest = false;
  // Token 0 is the version, and 0xFFFF ends the program.
  for (size_t i = 1; i < n && t[i] != 0xFFFF; ++i) {
    // Parameter tokens have the top bit set and instruction tokens do not.
    if (!(t[i] & 0x80000000u)) {
      ++s.instructions;
      dest = true;
      continue;
    }
    // The register type is in bits 28 to 30 and the register number in the low 11 bits.
    const DWORD type = (t[i] >> 28) & 7, num = t[i] & 0x7FF;
    if (dest && type == D3DSPR_RASTOUT && num == D3DSRO_FOG) s.writesFog = true;
    if (dest && type == D3DSPR_TEXCRDOUT) s.writesT[num] = true;
    if (!dest && type == D3DSPR_INPUT) s.readsV[num] = true;
    // Only the first parameter after an instruction is the destination; the ones that follow are
    // sources.
    dest = false;
  }
  return s;
}

class ShaderTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    VornShader::Initialize();
  }
  void TearDown() override {
    VornShader::Finalize();
    GraphicsTest::TearDown();
  }
};

TEST_F(ShaderTest, EveryDescriptorGeneratesAssemblesAndCreates) {
  int made = 0;
  for (uint32_t tr : kTransforms)
    for (uint32_t co : kColors)
      for (uint32_t te : kTextures)
        for (uint32_t fo : kFogs) {
          VornShaderDesc desc{tr, co, te, fo, 0};
          VornVertexShader* shader = CreateVertexShader();
          ASSERT_NE(shader, nullptr);
          // Generate() both assembles and creates on the device, so success here covers the
          // declaration as well. On failure the combination is printed in hex.
          ASSERT_TRUE(shader->Generate(&desc))
              << std::hex << tr << " " << co << " " << te << " " << fo;
          // The key is the bitwise OR of the four fields, written back into the caller's
          // descriptor.
          EXPECT_EQ(desc.key, tr | co | te | fo);
          EXPECT_NE(shader->GetHandle(), VornShader::kNoHandle);
          const Shape s = ShapeOf(shader->GetCode());
          EXPECT_EQ(s.writesFog, fo != VS_FOG_NONE);
          // Every mode but the plain one fills a second coordinate set.
          EXPECT_EQ(s.writesT[1], te != VS_TEXTURE_UV);
          // These two modes compute both coordinate sets, so the vertex's own coordinate in v7 is
          // not read.
          const bool ownUv = te != VS_TEXTURE_TOON_REFLECT && te != VS_TEXTURE_REFLECT_TOON;
          EXPECT_EQ(s.readsV[7], ownUv);
          ++made;
          // Releasing inside the loop is what leaves the list empty for the check after it.
          shader->Release();
        }
  // 4 transforms * 6 colours * 11 texture modes * 3 fogs; a value added to a table changes this
  // number.
  EXPECT_EQ(made, 792);
  EXPECT_EQ(VornShader::GetList()->GetCount(), 0u);
}

TEST_F(ShaderTest, SimplestProgramHasSixInstructionsAndItsKey) {
  VornShaderDesc desc{VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, 0};
  VornVertexShader* shader = CreateVertexShader();
  ASSERT_TRUE(shader->Generate(&desc));
  EXPECT_EQ(desc.key, 0x10010101u);
  EXPECT_EQ(ShapeOf(shader->GetCode()).instructions, 6);
  // Declarations by transform; nothing for other values.
  const uint32_t* decl = shader->GetDeclaration(&desc);
  // One leading stream token, one token for each of the four vertex fields, and the end mark.
  const uint32_t expected[] = {0x20000000, 0x40020000, 0x40020001,
                               0x40040006, 0x40010007, 0xFFFFFFFF};
  EXPECT_EQ(std::memcmp(decl, expected, sizeof expected), 0);
  // The last value is valid for another field, so a value must match the transform table itself.
  for (uint32_t bad : {0u, 3u, 0x10u, VS_COLOR_NONE}) {
    VornShaderDesc d = desc;
    d.transform = bad;
    EXPECT_EQ(shader->GetDeclaration(&d), nullptr);
  }
  VornShaderDesc skin = desc;
  skin.transform = VS_TRANSFORM_MORPH_SKIN;
  int registers = 0;
  // Counts each token before the end mark, the leading stream token included: eight vertex fields
  // plus one make 9.
  for (const uint32_t* t = shader->GetDeclaration(&skin); *t != 0xFFFFFFFF; ++t) ++registers;
  EXPECT_EQ(registers, 9);
}

TEST_F(ShaderTest, FragmentFetchCopiesAtMostSizeMinusOneAndZeroFills) {
  VornVertexShader* shader = CreateVertexShader();
  const VornShaderDesc desc{VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_RANGE, 0};
  const char* whole = vorn_shader::ColorFragment(VS_COLOR_LIGHT);
  const uint32_t length = static_cast<uint32_t>(std::strlen(whole));
  char buffer[4096];
  EXPECT_EQ(shader->GetColorFragment(buffer, sizeof buffer, &desc), length);
  EXPECT_STREQ(buffer, whole);
  // A size of 1 leaves room for the terminator alone, length cuts off the last character, and
  // length + 1 is the first size that holds the whole text.
  for (uint32_t n : {1u, 2u, 10u, length, length + 1}) {
    // The filler shows which bytes the call wrote: the rest of the n bytes must be zero, and the
    // byte just past them must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    const uint32_t copied = shader->GetColorFragment(buffer, n, &desc);
    EXPECT_EQ(copied, std::min(length, n - 1)) << n;
    EXPECT_EQ(std::memcmp(buffer, whole, copied), 0);
    for (uint32_t i = copied; i < n; ++i) ASSERT_EQ(buffer[i], 0) << n << " at " << i;
    EXPECT_EQ(buffer[n], 'x');
  }
  // Every fragment fits its 4,096-byte buffer; the transforms start the program.
  for (uint32_t tr : kTransforms) {
    EXPECT_LT(std::strlen(vorn_shader::TransformFragment(tr)), 4095u);
    EXPECT_EQ(std::strncmp(vorn_shader::TransformFragment(tr), "vs.1.1\n", 7), 0);
  }
  VornShaderDesc bad = desc;
  bad.fog = 0x80000000;
  // An unknown value copies nothing, returns 0 and still leaves an empty string in the buffer.
  EXPECT_EQ(shader->GetFogFragment(buffer, sizeof buffer, &bad), 0u);
  EXPECT_EQ(buffer[0], 0);
  shader->Release();
}

TEST_F(ShaderTest, RefusalsAndDestructionMakeNoNeedlessDeviceCalls) {
  // A field outside its table: false before any assembly or device call.
  VornVertexShader* shader = CreateVertexShader();
  // The count is taken once and compared after the release, so the refusals, the failed assembly
  // and the destruction together must add no call.
  unsigned calls = platform::testing::ShaderCalls();
  for (VornShaderDesc bad :
       {VornShaderDesc{0x10, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, 0},
        VornShaderDesc{VS_TRANSFORM_STATIC, 0x300, VS_TEXTURE_UV, VS_FOG_NONE, 0},
        VornShaderDesc{VS_TRANSFORM_STATIC, VS_COLOR_NONE, 0, VS_FOG_NONE, 0},
        VornShaderDesc{VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, 0, 0}}) {
    EXPECT_FALSE(shader->Generate(&bad));
    EXPECT_EQ(shader->GetCode(), nullptr);
  }
  // Assembly failure: no device call now nor at destruction.
  EXPECT_FALSE(shader->CreateFromMemory("vs.1.1\nfoo r0\n", nullptr));
  EXPECT_EQ(shader->GetHandle(), VornShader::kNoHandle);
  shader->Release();
  EXPECT_EQ(platform::testing::ShaderCalls(), calls);

  // A second creation gives up the first handle and code.
  shader = CreateVertexShader();
  VornShaderDesc desc{VS_TRANSFORM_SKIN, VS_COLOR_VERTEX, VS_TEXTURE_UV, VS_FOG_LINEAR, 0};
  ASSERT_TRUE(shader->Generate(&desc));
  const uint32_t first = shader->GetHandle();
  desc.color = VS_COLOR_DEPTH;
  ASSERT_TRUE(shader->Generate(&desc));
  EXPECT_NE(shader->GetHandle(), first);
  // The device refuses to delete a handle it no longer knows, which shows that the second
  // Generate() had already deleted the first one.
  EXPECT_EQ(VornGraphics::GetDevice()->DeleteVertexShader(first), D3DERR_INVALIDCALL);
  // A device refusal keeps the code with the object.
  const DWORD pixelDecl[] = {D3DVSD_STREAM(1), D3DVSD_END()};
  // The source assembles but the device rejects this declaration, so the object ends up with code
  // and no handle.
  EXPECT_FALSE(shader->CreateFromMemory("vs.1.1\nmov oPos, v0\n",
                                        reinterpret_cast<const uint32_t*>(pixelDecl)));
  EXPECT_NE(shader->GetCode(), nullptr);
  EXPECT_EQ(shader->GetHandle(), VornShader::kNoHandle);
  // Destroying a shader with a handle deletes it on the device.
  ASSERT_TRUE(shader->Generate(&desc));
  // Saved before the release, because the object cannot be asked for its handle afterwards.
  const uint32_t last = shader->GetHandle();
  shader->Release();
  EXPECT_EQ(VornGraphics::GetDevice()->DeleteVertexShader(last), D3DERR_INVALIDCALL);
}

// Used both from memory and through a file. In ps.1.1 the value left in r0 is the pixel's colour,
// and the comment line has to be accepted by the assembler too.
const char kPixelSource[] =
    "ps.1.1\n"
    "; base texture times the vertex colour\n"
    "tex t0\n"
    "mul r0, t0, v0\n";

// The demo's modulate program (texture times diffuse) through VornGraphics::SetPixelShader:
// texel (0x80, 0x40, 0xC0) times diffuse (0x40, 0xFF, 0x80) is (32.1, 64, 96.4), rounded.
TEST_F(ShaderTest, PixelShaderFromTheDemoSourceDrawsTheModulatedColour) {
  VornPixelShader* shader = CreatePixelShader();
  ASSERT_NE(shader, nullptr);
  // Pixel shaders share one list with vertex shaders.
  EXPECT_EQ(VornShader::GetList()->GetEnd(), shader);
  ASSERT_TRUE(shader->CreateFromMemory(kPixelSource));
  EXPECT_NE(shader->GetCode(), nullptr);
  EXPECT_NE(shader->GetHandle(), VornShader::kNoHandle);

  IDirect3DDevice8* device = VornGraphics::GetDevice();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const DWORD texel = 0xFF8040C0u;
  std::memcpy(locked.pBits, &texel, 4);
  texture->UnlockRect(0);
  device->SetTexture(0, texture);
  // With culling and the depth test off, neither the quad's winding nor the depth buffer, which is
  // not cleared here, can hide it.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Positions are already in screen pixels, so no transform or vertex program takes part.
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // Returns 1 on success, also when a null shader is set below.
  ASSERT_EQ(VornGraphics::SetPixelShader(shader), 1u);
  // The order of the members must match the vertex format set above: position with rhw, diffuse
  // colour, then one coordinate pair.
  struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
  };
  const DWORD diffuse = 0xFF40FF80u;
  const Vertex quad[4] = {{0, 0, 0.5f, 1, diffuse, 0, 0},
                          {640, 0, 0.5f, 1, diffuse, 1, 0},
                          {640, 480, 0.5f, 1, diffuse, 1, 1},
                          {0, 480, 0.5f, 1, diffuse, 0, 1}};
  // The target starts black, so a quad that was not drawn cannot pass the pixel check.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Two opposite corners and the middle of the 640 x 480 target, which the quad covers completely.
  for (const auto& [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}}) {
    DWORD pixel = 0;
    // Rows are Pitch bytes apart, which may be more than 640 * 4.
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    // The mask drops alpha, which is not checked.
    EXPECT_EQ(pixel & 0xFFFFFFu, 0x204060u) << x << ", " << y;
  }
  back->UnlockRect();
  back->Release();

  // The type is named because it cannot be deduced from nullptr. Unbinding comes before the
  // release, so the device does not keep a deleted shader selected.
  ASSERT_EQ(VornGraphics::SetPixelShader<VornPixelShader>(nullptr), 1u);
  // Makes the device give up its reference, so that the release below is the last one.
  device->SetTexture(0, nullptr);
  texture->Release();
  // Destruction deletes the device's shader.
  const uint32_t handle = shader->GetHandle();
  shader->Release();
  // Selecting the old handle must fail, which shows that the device's shader is gone.
  EXPECT_EQ(device->SetPixelShader(handle), D3DERR_INVALIDCALL);
}

// Files are read relative to the executable's folder, whatever folder is current.
TEST_F(ShaderTest, FilesAreReadFromTheExecutablesFolder) {
  char exe[4096] = {};
  // readlink does not add a terminator; the zeroed array and the spared last byte supply it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string folder(exe);
  // Cuts at the last slash, leaving the folder without a trailing one.
  folder.resize(folder.rfind('/'));
  const std::string vsh = folder + "/shader_test_relative.vsh";
  const std::string psh = folder + "/shader_test_relative.psh";
  std::FILE* f = std::fopen(vsh.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("vs.1.1\nm4x4 oPos, v0, c[20]\nmov oD0, v6\n", f);
  std::fclose(f);
  f = std::fopen(psh.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kPixelSource, f);
  std::fclose(f);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // The files were written beside the executable, so with the root as current folder a lookup
  // relative to the current folder would miss them.
  ASSERT_EQ(chdir("/"), 0);
  VornVertexShader* vs = CreateVertexShader();
  VornShaderDesc desc{VS_TRANSFORM_STATIC, VS_COLOR_NONE, VS_TEXTURE_UV, VS_FOG_NONE, 0};
  EXPECT_TRUE(vs->CreateFromFile("shader_test_relative.vsh", vs->GetDeclaration(&desc)));
  // Loading into an object that already holds a program: the failed read also drops the earlier
  // code, so GetCode() is null afterwards.
  EXPECT_FALSE(vs->CreateFromFile("no_such_shader.vsh", vs->GetDeclaration(&desc)));
  EXPECT_EQ(vs->GetCode(), nullptr);
  // Set again so that the second load also starts from the root, whatever folder the first one
  // left current.
  ASSERT_EQ(chdir("/"), 0);
  VornPixelShader* ps = CreatePixelShader();
  EXPECT_TRUE(ps->CreateFromFile("shader_test_relative.psh"));
  EXPECT_NE(ps->GetCode(), nullptr);
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  ASSERT_EQ(chdir(before), 0);
  std::remove(vsh.c_str());
  std::remove(psh.c_str());
  // The module's finaliser releases what is left.
  EXPECT_EQ(VornShader::GetList()->GetCount(), 2u);
  // Both pointers are dead after this call. TearDown() calls Finalize() again, so it has to accept
  // an already empty list.
  VornShader::Finalize();
  EXPECT_EQ(VornShader::GetList()->GetCount(), 0u);
}

}  // namespace
