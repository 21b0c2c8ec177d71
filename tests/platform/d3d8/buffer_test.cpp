// Vertex and index buffers: creation rules, locks, the buffered draws and their refusals,
// device reset with buffers alive, and the failure and poison controls.
#include <cstring>
#include <vector>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

// 20 bytes: four floats and a colour. The tests count in this unit, so a length of 60 is three
// vertices and 19 is one byte short of a single one.
struct ColourVertex {
  float x, y, z, rhw;
  DWORD diffuse;
};

// XYZRHW marks positions as already transformed, so x and y are pixel coordinates and no matrices
// take part.
constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Provides a 64x48 device plus helpers that fill buffers and return the picture of one drawn
// scene. The buffers the helpers return belong to the test, which has to release them.
class BufferTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device_ = MakeWindowedDevice(64, 48);
    ASSERT_NE(device_, nullptr);
    // Without culling the winding of the test triangles does not matter, and with the depth test
    // off nothing drawn at z = 0 can be rejected by depth.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }
  // A binding keeps its buffer alive after the program's last Release, so both are dropped before
  // the base class tears down. device_ is null here if SetUp failed to create it.
  void TearDown() override {
    if (device_) {
      device_->SetStreamSource(0, nullptr, 0);
      device_->SetIndices(nullptr, 0);
    }
    D3D8Test::TearDown();
  }

  // Creates a buffer of exactly the given vertices and fills it through a lock of the whole range.
  // Draws that go one vertex too far therefore run past the buffer's end.
  IDirect3DVertexBuffer8* VertexBuffer(const std::vector<ColourVertex>& vertices,
                                       D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DVertexBuffer8* vb = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(ColourVertex));
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kColourFvf, pool, &vb),
              D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, vertices.data(), bytes);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    return vb;
  }

  template <typename T>
  IDirect3DIndexBuffer8* IndexBuffer(const std::vector<T>& indices) {
    IDirect3DIndexBuffer8* ib = nullptr;
    // The element size picks the format: 4 bytes gives 32-bit indices and anything else 16-bit
    // ones, so T should be uint16_t or uint32_t.
    const D3DFORMAT format = sizeof(T) == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    const UINT bytes = static_cast<UINT>(indices.size() * sizeof(T));
    EXPECT_EQ(device_->CreateIndexBuffer(bytes, 0, format, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices.data(), bytes);
    EXPECT_EQ(ib->Unlock(), D3D_OK);
    return ib;
  }

  // The back buffer after a clear to black, the draw, and a present.
  template <typename F>
  platform::testing::PresentedFrame Frame(F draw) {
    // The return values are ignored here; the tests judge the frame instead. Pixels left at this
    // clear colour read back as 0xFF000000.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->BeginScene();
    // The draw runs between BeginScene and EndScene, so state changes and checks can go in the
    // same lambda as the draw calls.
    draw();
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    return platform::testing::LastPresentedFrame();
  }
};

// A rectangle (x0, y0)-(x1, y1) of one colour as two triangles: (0, 1, 2), (2, 3, 0) by index.
std::vector<ColourVertex> Corners(float x0, float y0, float x1, float y1, DWORD colour) {
  // The corners go clockwise on screen from the top left, so the diagonal shared by the two
  // triangles joins corners 0 and 2.
  return {{x0, y0, 0, 1, colour},
          {x1, y0, 0, 1, colour},
          {x1, y1, 0, 1, colour},
          {x0, y1, 0, 1, colour}};
}

TEST_F(BufferTest, CreationRules) {
  struct Case {
    const char* what;
    // With a vertex format the length must hold at least one vertex: 20 passes and 19 does not.
    // Without one there is no vertex size to compare with, so even 7 is accepted, and only 0 is
    // refused.
    UINT length;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;
    HRESULT expected;
  };
  // clang-format off
  const Case cases[] = {
      {"dynamic write-only default", 60, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColourFvf, D3DPOOL_DEFAULT, D3D_OK},
      {"software processing, system memory", 20, D3DUSAGE_SOFTWAREPROCESSING, kColourFvf, D3DPOOL_SYSTEMMEM, D3D_OK},
      {"no format, odd length", 7, 0, 0, D3DPOOL_MANAGED, D3D_OK},
      {"length 0", 0, 0, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"shorter than one vertex", 19, 0, kColourFvf, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"render-target usage", 60, D3DUSAGE_RENDERTARGET, kColourFvf, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"dynamic managed", 60, D3DUSAGE_DYNAMIC, kColourFvf, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"unknown pool", 60, 0, kColourFvf, static_cast<D3DPOOL>(7), D3DERR_INVALIDCALL},
      {"shader handle as format", 60, 0, kColourFvf | 1u, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Starts as a non-null dummy so that the check below can tell that a refused creation nulled
    // it.
    IDirect3DVertexBuffer8* vb = reinterpret_cast<IDirect3DVertexBuffer8*>(1);
    EXPECT_EQ(device_->CreateVertexBuffer(c.length, c.usage, c.fvf, c.pool, &vb), c.expected)
        << c.what;
    if (c.expected != D3D_OK) {
      EXPECT_EQ(vb, nullptr) << c.what;
      continue;
    }
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    // The description names the buffer kind here. The vertex layout is reported separately in FVF.
    EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(desc.Usage, c.usage) << c.what;
    EXPECT_EQ(desc.Pool, c.pool) << c.what;
    // The size is reported as it was asked for, so the length of 7 is not rounded up.
    EXPECT_EQ(desc.Size, c.length) << c.what;
    EXPECT_EQ(desc.FVF, c.fvf) << c.what;
    EXPECT_EQ(vb->Release(), 0u);
  }
  IDirect3DIndexBuffer8* ib = nullptr;
  EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_EQ(ib->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
  EXPECT_EQ(desc.Size, 12u);
  EXPECT_EQ(ib->Release(), 0u);
  EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib), D3D_OK);
  EXPECT_EQ(ib->Release(), 0u);
  // An index buffer takes only the two index formats. ib still holds the address of the buffer
  // just released, so null afterwards shows that the refusal cleared it.
  EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(ib, nullptr);
}

TEST_F(BufferTest, LocksCoverRangesAndKeepOrPoisonContents) {
  // Has to be on before the creation, because a new default-pool buffer gets its poison then.
  platform::testing::PoisonBuffers(true);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                        D3DPOOL_DEFAULT, &vb),
            D3D_OK);
  BYTE* whole = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
  // A new default-pool buffer holds the poison, not zeros.
  EXPECT_EQ(whole[0], 0xCD);
  EXPECT_EQ(whole[63], 0xCD);
  // A value different from the poison, so the later checks can tell kept bytes from fresh ones.
  std::memset(whole, 0x11, 64);
  // Locks nest; an offset lock points into the same bytes; size 0 runs to the end.
  BYTE* part = nullptr;
  // Taken while the first lock is still open, which is what lets the two pointers be compared.
  ASSERT_EQ(vb->Lock(16, 0, &part, D3DLOCK_NOOVERWRITE), D3D_OK);
  EXPECT_EQ(part, whole + 16);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  // Two locks were open and two unlocks closed them, so a third has nothing left to close.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);

  BYTE* p = reinterpret_cast<BYTE*>(1);
  // Bytes 60 to 67 would run past the end at 64. The dummy value in p must also be replaced by
  // null.
  EXPECT_EQ(vb->Lock(60, 8, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(p, nullptr);
  // Size 0 means up to the end, but an offset already beyond the end is refused all the same.
  EXPECT_EQ(vb->Lock(65, 0, &p, 0), D3DERR_INVALIDCALL);
  // 56 + 8 is exactly 64, the largest range allowed at this offset, and p[7] is the buffer's last
  // byte.
  ASSERT_EQ(vb->Lock(56, 8, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
  EXPECT_EQ(p[7], 0x11) << "NOOVERWRITE keeps the contents";
  vb->Unlock();
  // The buffer held 0x11 throughout, so finding poison at both ends shows that the old contents
  // are gone.
  ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_EQ(p[0], 0xCD) << "DISCARD hands out fresh memory";
  EXPECT_EQ(p[63], 0xCD);
  vb->Unlock();
  EXPECT_EQ(vb->Release(), 0u);

  // Other pools keep zeros and contents whatever the flags.
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  // Poisoning is still switched on, so a zero here means that neither the creation nor the DISCARD
  // lock applied it to this pool.
  EXPECT_EQ(p[0], 0);
  ib->Unlock();
  EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(BufferTest, DrawPrimitiveReadsFromTheStreamAtItsStart) {
  // Vertices 0 to 3 are off screen; 4 to 9 are the rectangle (8, 8)-(24, 24).
  std::vector<ColourVertex> v = Corners(-50, -50, -40, -40, 0xFFFF0000);
  const auto c = Corners(8, 8, 24, 24, 0xFF00FF00);
  // Writes the rectangle out as two triangles of three vertices each, which brings the buffer to
  // 10 vertices.
  for (int i : {0, 1, 2, 2, 3, 0}) v.push_back(c[i]);
  IDirect3DVertexBuffer8* vb = VertexBuffer(v);
  platform::testing::RecordDraws(true);
  const auto frame = Frame([&] {
    device_->SetVertexShader(kColourFvf);
    EXPECT_EQ(device_->SetStreamSource(0, vb, sizeof(ColourVertex)), D3D_OK);
    // Two triangles from vertex 4 read 4 to 9, the last one in the buffer. Starting at 5 would
    // need vertex 10, which does not exist.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 2), D3D_OK);
    // One vertex past the end: refused, nothing drawn.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 5, 2), D3DERR_INVALIDCALL);
  });
  // The left and top edges are drawn and the right and bottom ones are not, so the rectangle fills
  // pixels 8 to 23. The four samples sit on both sides of those limits.
  EXPECT_EQ(frame.At(8, 8), 0xFF00FF00u);
  EXPECT_EQ(frame.At(23, 23), 0xFF00FF00u);
  EXPECT_EQ(frame.At(24, 24), 0xFF000000u);
  EXPECT_EQ(frame.At(7, 8), 0xFF000000u);
  const auto draws = platform::testing::RecordedDraws();
  // Two draws were issued but only the accepted one is recorded.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draws[0].buffered);
  EXPECT_EQ(draws[0].fvf, kColourFvf);
  // The record holds just the six vertices the draw used, not the whole buffer, so the comparison
  // starts at v[4].
  ASSERT_EQ(draws[0].vertices.size(), 6 * sizeof(ColourVertex));
  EXPECT_EQ(std::memcmp(draws[0].vertices.data(), &v[4], 6 * sizeof(ColourVertex)), 0);
  // The program's last reference goes; the stream binding keeps the buffer until it is unbound.
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 2), D3D_OK);
  device_->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";

  // An odd handle names a vertex shader, not a format: recorded as such, nothing drawn.
  IDirect3DVertexBuffer8* again = VertexBuffer(v);
  // Recording is still on and holds the earlier draws, so it is emptied to make the counts below
  // refer to this frame alone.
  platform::testing::ClearRecordedDraws();
  const auto shaded = Frame([&] {
    // Setting the lowest bit turns the vertex format into an odd number, which is how a shader
    // handle is told from a format.
    device_->SetVertexShader(kColourFvf | 1u);
    device_->SetStreamSource(0, again, sizeof(ColourVertex));
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 2), D3D_OK);
  });
  EXPECT_EQ(shaded.At(8, 8), 0xFF000000u);
  ASSERT_EQ(platform::testing::RecordedDraws().size(), 1u);
  EXPECT_EQ(platform::testing::RecordedDraws()[0].fvf, kColourFvf | 1u);
  again->Release();
}

TEST_F(BufferTest, IndexedDrawsGatherThroughTheIndicesAndRefuseBadRanges) {
  // Two unused vertices first: the base vertex index skips them.
  std::vector<ColourVertex> v = Corners(-9, -9, -8, -8, 0xFFFFFFFF);
  // Two vertices remain and the four corners follow, so the rectangle sits at 2 to 5 in a stream
  // of six.
  v.resize(2);
  for (const auto& c : Corners(4, 4, 12, 20, 0xFF0000FF)) v.push_back(c);
  IDirect3DVertexBuffer8* vb = VertexBuffer(v);
  // The first six entries form the rectangle. The trailing 7 is there for the cases that must be
  // refused.
  IDirect3DIndexBuffer8* ib16 = IndexBuffer<uint16_t>({0, 1, 2, 2, 3, 0, 7});
  IDirect3DIndexBuffer8* ib32 = IndexBuffer<uint32_t>({2, 3, 0});
  device_->SetVertexShader(kColourFvf);
  device_->SetStreamSource(0, vb, sizeof(ColourVertex));
  platform::testing::RecordDraws(true);
  struct Case {
    const char* what;
    IDirect3DIndexBuffer8* indices;
    // The indices of a draw must lie in [minIndex, minIndex + numVertices), and that range, moved
    // by the base vertex, must fit the stream. With base 2, five vertices reach 2 + 5 = 7 in a
    // stream of six and are refused. Starting at entry 3, two triangles need entries up to 8, but
    // the buffer ends at 6.
    UINT minIndex, numVertices, startIndex, primitives;
    HRESULT expected;
  };
  // clang-format off
  const Case cases[] = {
      {"index 3 outside [0, 3)", ib16, 0, 3, 0, 2, D3DERR_INVALIDCALL},
      {"index 0 outside [1, 5)", ib16, 1, 4, 0, 2, D3DERR_INVALIDCALL},
      {"indices past the buffer's end", ib16, 0, 4, 3, 2, D3DERR_INVALIDCALL},
      {"vertex range past the stream's end", ib16, 0, 5, 0, 2, D3DERR_INVALIDCALL},
      {"index 7 of the last triangle", ib16, 0, 8, 4, 1, D3DERR_INVALIDCALL},
      {"a good range", ib16, 0, 4, 0, 2, D3D_OK},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Emptied for each case so that the count shows this draw alone. The accepted case has to stay
    // last, because its record is examined after the loop.
    platform::testing::ClearRecordedDraws();
    // The second argument is the base vertex, added to each index: index 0 reads vertex 2, the
    // first corner.
    device_->SetIndices(c.indices, 2);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.minIndex, c.numVertices,
                                            c.startIndex, c.primitives),
              c.expected)
        << c.what;
    EXPECT_EQ(platform::testing::RecordedDraws().size(), c.expected == D3D_OK ? 1u : 0u) << c.what;
  }
  const auto draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  const uint16_t order[6] = {0, 1, 2, 2, 3, 0};
  // The recorded vertices come in the order of the indices, repeats included, so four stored
  // corners become six recorded ones.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::memcmp(&draws[0].vertices[i * sizeof(ColourVertex)], &v[2 + order[i]],
                          sizeof(ColourVertex)),
              0)
        << "vertex " << i;

  // The same draw path with 32-bit indices. Frame clears the target afterwards, so this triangle
  // does not affect the pixels checked below.
  device_->SetIndices(ib32, 2);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
  const auto frame = Frame([&] {
    device_->SetIndices(ib16, 2);
    device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
  });
  // The rectangle (4, 4)-(12, 20) fills columns 4 to 11 and rows 4 to 19, so the first two samples
  // are opposite corners and column 12 is just outside.
  EXPECT_EQ(frame.At(4, 4), 0xFF0000FFu);
  EXPECT_EQ(frame.At(11, 19), 0xFF0000FFu);
  EXPECT_EQ(frame.At(12, 10), 0xFF000000u);
  // The vertex stream stays bound, so the refusal that follows is due to the missing indices
  // alone.
  device_->SetIndices(nullptr, 0);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL)
      << "no indices";
  // The stream binding still holds this buffer after the release; TearDown unbinds it.
  vb->Release();
  ib16->Release();
  ib32->Release();
}

TEST_F(BufferTest, DefaultPoolBuffersHoldOffTheResetAndCountAsLive) {
  // Taken as a baseline, because resources that exist already may be in the count.
  const unsigned before = platform::testing::LiveD3D8Resources();
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* managed = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(60, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColourFvf,
                                        D3DPOOL_DEFAULT, &vb),
            D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &managed), D3D_OK);
  // Both pools count as live, not just the default one.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), before + 2);
  device_->SetStreamSource(0, vb, sizeof(ColourVertex));

  platform::testing::LoseDevices(false);
  D3DPRESENT_PARAMETERS p = WindowedParams(window_, 64, 48);
  // Reset fails as long as the program holds a reference to a default-pool buffer, and the device
  // stays lost, so the same call can be repeated once the reference is gone.
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST) << "a default-pool buffer is still held";
  // The device's own binding does not count: the program's reference does.
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(device_->Reset(&p), D3D_OK) << "managed buffers survive a reset";
  // The one resource left is the managed index buffer. The vertex buffer lived on through its
  // binding alone and went when Reset dropped it.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), before + 1)
      << "the reset dropped the stream binding";
  // The pointer obtained before the reset is still valid, so a program need not create managed
  // buffers again.
  EXPECT_EQ(managed->Release(), 0u);
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), before);
}

TEST_F(BufferTest, InjectedFailures) {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  // The injected failure is used up by one creation, so the identical call right after it
  // succeeds.
  platform::testing::FailNextVertexBufferCreation();
  EXPECT_EQ(device_->CreateVertexBuffer(60, 0, kColourFvf, D3DPOOL_MANAGED, &vb),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vb, nullptr);
  ASSERT_EQ(device_->CreateVertexBuffer(60, 0, kColourFvf, D3DPOOL_MANAGED, &vb), D3D_OK)
      << "only the next one";
  platform::testing::FailNextIndexBufferCreation();
  EXPECT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
            D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  // This applies to the next lock of whichever buffer comes first. The index buffer takes the
  // failure and the vertex buffer's lock then works normally.
  platform::testing::FailNextBufferLock();
  BYTE* p = nullptr;
  EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(ib->Unlock(), D3DERR_INVALIDCALL) << "the failed lock left nothing to unlock";
  vb->Release();
  ib->Release();
}

}  // namespace
}  // namespace d3d8test
