// The stage-state digest reads records by their values: the padding between fields, which an
// assignment from a temporary fills with whatever the temporary held, never changes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "game/pools/pools.h"
#include "game/stage/state_hash.h"

namespace {

TEST(StageStateHashTest, PaddingBetweenFieldsLeavesTheDigestAndAFieldChangesIt) {
  const Notice saved = Notices[0];
  Notices[0] = Notice{1, 3, 40, 100.0f, 200.0f, 0.0f, -1.0f};
  auto* bytes = reinterpret_cast<unsigned char*>(&Notices[0]);
  constexpr size_t kGap = offsetof(Notice, t) - (offsetof(Notice, kind) + 1);
  static_assert(kGap > 0, "a notice has padding after its kind");
  std::memset(bytes + offsetof(Notice, kind) + 1, 0x00, kGap);
  const uint64_t zeroed = StageStateHash();
  std::memset(bytes + offsetof(Notice, kind) + 1, 0xBE, kGap);
  EXPECT_EQ(StageStateHash(), zeroed);
  Notices[0].t = 41;
  EXPECT_NE(StageStateHash(), zeroed);
  Notices[0] = saved;
}

}  // namespace
