// Argument rules of the device calls: Clear's count and rectangles, draws of no primitive, the
// usages textures may not have, and out pointers of refused creations.
#include <cstdint>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

using platform::testing::LastPresentedFrame;

// Gives each test an 8x8 device and a way to see what a single call did to the picture, starting
// from black.
class ArgumentTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device_ = MakeWindowedDevice(8, 8, D3DFMT_X8R8G8B8);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use device_
    // without checking it.
    ASSERT_NE(device_, nullptr);
  }
  // Black all over, then `call`; the picture afterwards.
  template <class Call>
  platform::testing::PresentedFrame After(Call call, HRESULT expected, const char* what) {
    // The picture starts as opaque black, so any other colour in the returned frame was put there
    // by the call.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), D3D_OK);
    EXPECT_EQ(call(), expected) << what;
    // The frame is presented after a refused call as well, so the caller can check that a refusal
    // left the picture black.
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return LastPresentedFrame();
  }
};

TEST_F(ArgumentTest, ClearWithoutRectanglesClearsTheViewportWhateverTheCount) {
  // The right and bottom edges are exclusive, so this covers pixels 0 and 1 on both axes. Pixel
  // (1, 1) lies inside it and (5, 6) outside, and those are the two read back below.
  const D3DRECT corner{0, 0, 2, 2};
  struct Case {
    const char* what;
    DWORD count;
    const D3DRECT* rects;
    uint32_t atCorner, elsewhere;
  };
  // clang-format off
  const Case cases[] = {
      {"no count, no rectangles", 0, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"no count, rectangles: nothing", 0, &corner, 0xFF000000u, 0xFF000000u},
      {"count 1, no rectangles: the viewport", 1, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"count 1, one rectangle", 1, &corner, 0xFFFFFFFFu, 0xFF000000u},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Only the count and the rectangles vary. White over black shows whether the whole target, the
    // corner or nothing was cleared.
    const auto frame =
        After([&] { return device_->Clear(c.count, c.rects, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0); },
              D3D_OK, c.what);
    EXPECT_EQ(frame.At(1, 1), c.atCorner) << c.what;
    EXPECT_EQ(frame.At(5, 6), c.elsewhere) << c.what;
  }
}

// The layout has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats and a 32-bit colour, 20
// bytes without padding. Its size is passed as the stride.
struct ShapeVertex {
  float x, y, z, rhw;
  uint32_t color;
};

TEST_F(ArgumentTest, ADrawOfNoPrimitiveSucceedsAndDrawsNothing) {
  // Direct3D 8 puts pixel centres on whole coordinates, so -0.5 to 7.5 covers pixels 0 to 7, the
  // whole target. If any case drew the fan, pixel (4, 4) would turn white.
  const ShapeVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                               {7.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                               {7.5f, 7.5f, 0, 1, 0xFFFFFFFF},
                               {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF}};
  ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  // Recording starts before the loop and is read after it, so one check covers all the cases,
  // refused ones included.
  platform::testing::RecordDraws(true);
  struct Case {
    const char* what;
    D3DPRIMITIVETYPE type;
    // The type is checked even when the count is 0, but a stride of 0 is refused only when there
    // are primitives to read.
    UINT count;
    UINT stride;
    HRESULT result;
  };
  // clang-format off
  const Case cases[] = {
      {"no primitive", D3DPT_TRIANGLEFAN, 0, sizeof(ShapeVertex), D3D_OK},
      {"no primitive, no stride", D3DPT_TRIANGLELIST, 0, 0, D3D_OK},
      {"no primitive of an unknown type", static_cast<D3DPRIMITIVETYPE>(9), 0, sizeof(ShapeVertex),
       D3DERR_INVALIDCALL},
      {"primitives without a stride", D3DPT_TRIANGLEFAN, 2, 0, D3DERR_INVALIDCALL},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto frame =
        After([&] { return device_->DrawPrimitiveUP(c.type, c.count, quad, c.stride); }, c.result,
              c.what);
    EXPECT_EQ(frame.At(4, 4), 0xFF000000u) << c.what;
  }
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());
}

// Write-only is refused in both pools, so the usage itself is the reason. Dynamic and render
// target are each accepted alone in the default pool; only their combination is refused.
TEST_F(ArgumentTest, TextureUsagesThatAreRefused) {
  struct Case {
    const char* what;
    DWORD usage;
    D3DPOOL pool;
    HRESULT result;
  };
  // clang-format off
  const Case cases[] = {
      {"write-only", D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"write-only in the default pool", D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"dynamic render target", D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"dynamic", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3D_OK},
      {"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3D_OK},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Starts as null for each case, so a pointer left from an earlier texture cannot pass for a
    // new one.
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &t), c.result)
        << c.what;
    EXPECT_EQ(t != nullptr, c.result == D3D_OK) << c.what;
    if (t) t->Release();
  }
}

TEST_F(ArgumentTest, AnUnknownFormatLeavesTheOutPointerAlone) {
  int mark = 0;  // an address the device must hand back untouched
  void* const untouched = &mark;
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing. It lets three
    // creation calls with different parameters share one table.
    HRESULT (*create)(IDirect3DDevice8*, D3DFORMAT, UINT, void**);
    D3DFORMAT format;
    UINT size;
    void* expected;  // the out pointer afterwards
  };
  // One size serves as both width and height, so 0 gives an otherwise valid request with no area.
  const auto texture = [](IDirect3DDevice8* d, D3DFORMAT f, UINT size, void** out) {
    return d->CreateTexture(size, size, 1, 0, f, D3DPOOL_DEFAULT,
                            reinterpret_cast<IDirect3DTexture8**>(out));
  };
  const auto target = [](IDirect3DDevice8* d, D3DFORMAT f, UINT size, void** out) {
    return d->CreateRenderTarget(size, size, f, D3DMULTISAMPLE_NONE, TRUE,
                                 reinterpret_cast<IDirect3DSurface8**>(out));
  };
  const auto depth = [](IDirect3DDevice8* d, D3DFORMAT f, UINT size, void** out) {
    return d->CreateDepthStencilSurface(size, size, f, D3DMULTISAMPLE_NONE,
                                        reinterpret_cast<IDirect3DSurface8**>(out));
  };
  // clang-format off
  const Case cases[] = {
      {"texture", texture, D3DFMT_UNKNOWN, 8, untouched},
      {"render target", target, D3DFMT_UNKNOWN, 8, untouched},
      {"depth buffer", depth, D3DFMT_UNKNOWN, 8, untouched},
      // Other refusals null it.
      {"texture of size 0", texture, D3DFMT_X8R8G8B8, 0, nullptr},
      {"render target of size 0", target, D3DFMT_X8R8G8B8, 0, nullptr},
      {"depth buffer of size 0", depth, D3DFMT_D16, 0, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The pointer starts non-null in each round, which tells a pointer that was nulled from one
    // that was left alone. Each case is refused, so there is nothing to release, and the address
    // is only compared.
    void* out = untouched;
    EXPECT_EQ(c.create(device_, c.format, c.size, &out), D3DERR_INVALIDCALL) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace d3d8test
