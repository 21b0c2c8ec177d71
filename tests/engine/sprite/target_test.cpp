// Lockable target pairs: records after Set and Begin, writing through the recorded pointer,
// both targets on the back buffer, unknown kinds, the hooks, and locks left at release.
#include "engine/sprite/batch2d_fixture.h"

namespace {

// Every test begins with 32-bit textures selected and the batches started; the pixel arithmetic in
// the first test relies on four bytes a pixel.
class TargetTest : public Batch2DTest {
 protected:
  void SetUp() override {
    Batch2DTest::SetUp();
    VornGraphics::SetUse32BitTexture();
    StartBatches();
  }
};

TEST_F(TargetTest, BeginRecordsEachTargetAndWritesReachTheSurface) {
  VornSurface* surface = CreateSurface(40, 30, 3, nullptr);
  ASSERT_TRUE(surface->IsValid());
  VornTarget* target = CreateTarget();
  EXPECT_EQ(target->Begin(), 0u) << "nothing set yet";
  // The first kind and object describe the first target, the second pair the second. The back
  // buffer is named by its kind alone, so its object is null.
  target->Set(kVornTargetBackBuffer, nullptr, kVornTargetSurface, surface);
  ASSERT_EQ(target->Begin(), 1u);
  // Begin fills the second record and End closes it; BeginFirst and EndFirst do the same for the
  // first.
  const VornTargetLock& second = target->GetSecondLock();
  EXPECT_EQ(second.width, 40);
  EXPECT_EQ(second.height, 30);
  EXPECT_EQ(second.format, surface->GetFormat());
  ASSERT_NE(second.bits, nullptr);
  const uint32_t colour = 0xFF123456u;
  // Pixel (7, 5) lies five rows of pitch bytes down and 7 * 4 = 28 bytes along. The step is the
  // pitch rather than 40 * 4 = 160, since a row may carry spare bytes.
  std::memcpy(static_cast<uint8_t*>(second.bits) + 5 * second.pitch + 7 * 4, &colour, 4);
  target->End();
  void* bits = nullptr;
  int32_t pitch = 0;
  // Reading back through a separate lock shows that the recorded pointer led to the surface's own
  // pixels.
  ASSERT_EQ(surface->Lock(&bits, &pitch), 1u) << "End unlocked the surface";
  uint32_t read = 0;
  std::memcpy(&read, static_cast<uint8_t*>(bits) + 5 * pitch + 7 * 4, 4);
  surface->Unlock();
  EXPECT_EQ(read, colour);

  // No new Set is needed: the kinds and objects given earlier outlast a Begin and End.
  ASSERT_EQ(target->BeginFirst(), 1u);
  const VornTargetLock& first = target->GetFirstLock();
  EXPECT_EQ(first.format, VornGraphics::GetBackBufferFormat());
  EXPECT_EQ(first.width, static_cast<int32_t>(VornGraphics::GetBackBufferWidth()));
  EXPECT_EQ(first.height, static_cast<int32_t>(VornGraphics::GetBackBufferHeight()));
  EXPECT_NE(first.bits, nullptr);
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 1u);
  target->EndFirst();
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);

  // A texture target locks its system-memory copy.
  VornTexture* texture = CreateTexture(64, 32, 1, nullptr);
  target->Set(kVornTargetTexture, texture, kVornTargetSurface, surface);
  EXPECT_EQ(target->GetSecondLock().bits, nullptr) << "Set clears the records";
  ASSERT_EQ(target->BeginFirst(), 1u);
  EXPECT_EQ(target->GetFirstLock().width, 64);
  EXPECT_EQ(target->GetFirstLock().format, texture->GetFormat());
  target->EndFirst();
  target->Release();
  // The surface was set twice and the texture once, yet one reference is left on each: the target
  // kept none.
  EXPECT_EQ(surface->GetRefCount(), 1u);
  EXPECT_EQ(texture->GetRefCount(), 1u);
}

TEST_F(TargetTest, BothTargetsOnTheBackBufferShareItsOneLock) {
  VornTarget* target = CreateTarget();
  target->Set(kVornTargetBackBuffer, nullptr, kVornTargetBackBuffer, nullptr);
  ASSERT_EQ(target->BeginFirst(), 1u);
  // The back buffer is already locked here, so the second target has to join that lock instead of
  // taking its own.
  ASSERT_EQ(target->Begin(), 1u);
  EXPECT_EQ(target->GetSecondLock().bits, target->GetFirstLock().bits);
  EXPECT_EQ(target->GetSecondLock().pitch, target->GetFirstLock().pitch);
  target->EndFirst();
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 1u) << "the second record still holds it";
  target->End();
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
  // Released while locked: the destructor unlocks.
  ASSERT_EQ(target->Begin(), 1u);
  // Only the second record is open at this point.
  target->Release();
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
}

TEST_F(TargetTest, UnknownKindsFailAndTheHooksReportSuccess) {
  VornTarget* target = CreateTarget();
  EXPECT_EQ(VornTarget::List().GetEnd(), target);
  target->Set(3, nullptr, 3, nullptr);
  EXPECT_EQ(target->Begin(), 0u);
  EXPECT_EQ(target->BeginFirst(), 0u);
  // Both calls follow a failed begin, so they must cope with having no lock to close.
  target->End();
  target->EndFirst();
  EXPECT_EQ(target->Process(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18), 1u);
  EXPECT_EQ(target->Query(0, 0), 1u);
  // An invalid surface cannot be locked.
  VornSurface* broken = CreateSurface("missing.bmp", 2, 0, nullptr);
  target->Set(kVornTargetSurface, broken, kVornTargetSurface, broken);
  EXPECT_EQ(target->Begin(), 0u);
  // The target has not been released, so the list still holds it when Finalize empties it.
  VornTarget::Finalize();
  EXPECT_EQ(VornTarget::List().GetCount(), 0u);
}

}  // namespace
