// The light table: setters and getters per slot, the ambient term, Clear, and the indices and
// directions that must change nothing.
#include <gtest/gtest.h>

#include "engine/core/vector.h"
#include "engine/scene/light.h"

namespace {

// Checks the light table through static VornLight calls, so what one test sets is still there when
// the next one starts. The tests pair each setter with its getter or with the raw D3DLIGHT8
// record, then try Clear, direction normalising and indices past the last slot. TearDown clears
// each slot and resets the ambient term by a call of its own, because Clear leaves that term
// alone. The word given to SetType also outlives Clear, so no test may count on finding it zero.
class LightTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) VornLight::Clear(i);
    VornLight::SetAmbient(0.0f);
  }
};

TEST_F(LightTest, SlotsStartAtZeroAndKeepWhatIsSet) {
  // The -1 start values tell a getter that wrote zero from one that wrote nothing.
  float r = -1, g = -1, b = -1, ambient = -1;
  VornLight::GetDiffuse(2, &r, &g, &b);
  VornLight::GetAmbient(&ambient);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(ambient, 0.0f);

  VornLight::SetType(1, 77);
  VornLight::SetDiffuse(1, 0.5f, 0.25f, 1.0f);
  VornLight::SetSpecular(1, 0.1f, 0.2f, 0.3f);
  VornLight::SetAmbient(0.4f);
  const VornVector position(1, 2, 3);
  VornLight::SetPosition(1, &position);
  VornLight::GetDiffuse(1, &r, &g, &b);
  EXPECT_EQ(r, 0.5f);
  EXPECT_EQ(g, 0.25f);
  EXPECT_EQ(b, 1.0f);
  VornLight::GetSpecular(1, &r, &g, &b);
  EXPECT_EQ(r, 0.1f);
  EXPECT_EQ(g, 0.2f);
  EXPECT_EQ(b, 0.3f);
  VornLight::GetAmbient(&ambient);
  EXPECT_EQ(ambient, 0.4f);
  const D3DLIGHT8* record = VornLight::GetRecord(1);
  // SetType was given 77, yet the record reads directional: the word is kept apart from the
  // record's Type and comes back only through GetWord.
  EXPECT_EQ(record->Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(record->Diffuse.a, 1.0f);
  EXPECT_EQ(record->Specular.a, 1.0f);
  VornVector out;
  VornLight::GetPosition(1, &out);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 2.0f);
  EXPECT_EQ(out.z, 3.0f);

  // Clear: the record back to zero (no longer directional), the word and the ambient term stay.
  VornLight::Clear(1);
  EXPECT_EQ(static_cast<int>(VornLight::GetRecord(1)->Type), 0);
  EXPECT_EQ(VornLight::GetRecord(1)->Diffuse.r, 0.0f);
  EXPECT_EQ(VornLight::GetWord(1), 77u);
  VornLight::GetAmbient(&ambient);
  EXPECT_EQ(ambient, 0.4f);
}

TEST_F(LightTest, DirectionIsNormalisedInTheCallersVectorToo) {
  // Length 5, so the unit vector is (0, 0.6, 0.8).
  VornVector d(0, 3, 4), out;
  VornLight::SetDirection(0, &d);
  EXPECT_FLOAT_EQ(d.y, 0.6f);
  EXPECT_FLOAT_EQ(d.z, 0.8f);
  EXPECT_EQ(d.x, 0.0f);
  VornLight::GetDirection(0, &out);
  EXPECT_FLOAT_EQ(out.y, 0.6f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);

  // A zero vector leaves slot and vector alone (no division by a zero length).
  VornVector zero(0, 0, 0);
  VornLight::SetDirection(0, &zero);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  VornLight::GetDirection(0, &out);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
}

TEST_F(LightTest, IndexFourOrMoreChangesAndWritesNothing) {
  // 4 is the first index refused; 0xFFFFFFFF would slip past a signed comparison as -1.
  for (uint32_t index : {4u, 5u, 0xFFFFFFFFu}) {
    VornVector d(3, 0, 0);
    VornLight::SetDirection(index, &d);
    EXPECT_EQ(d.x, 3.0f) << index;  // not even normalised
    VornLight::SetType(index, 1);
    VornLight::SetDiffuse(index, 1, 1, 1);
    VornLight::Clear(index);
    float r = -1, g = -1, b = -1;
    VornLight::GetDiffuse(index, &r, &g, &b);
    VornLight::GetSpecular(index, &r, &g, &b);
    EXPECT_EQ(r, -1.0f);
    EXPECT_EQ(g, -1.0f);
    EXPECT_EQ(b, -1.0f);
    VornVector out(9, 9, 9);
    VornLight::GetDirection(index, &out);
    VornLight::GetPosition(index, &out);
    EXPECT_EQ(out.x, 9.0f);
    EXPECT_EQ(VornLight::GetRecord(index), nullptr);
  }
  // Needs the clearing done after earlier tests, since a slot left directional would fail here.
  for (uint32_t i = 0; i < VornLight::kSlotCount; ++i)
    EXPECT_EQ(static_cast<int>(VornLight::GetRecord(i)->Type), 0) << i;
}

}  // namespace
