// Materials: defaults, the record, and the references held on the two stage textures.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/material.h"

namespace {

// A texture stand-in: only its reference count matters to a material.
class Counted : public VornObject {};

TEST(Material, DefaultsAndRecord) {
  VornMaterial* m = new VornMaterial();
  D3DMATERIAL8 record;
  m->GetMaterial(&record);
  EXPECT_EQ(record.Diffuse.r, 1.0f);
  EXPECT_EQ(record.Diffuse.a, 1.0f);
  EXPECT_EQ(record.Ambient.g, 1.0f);
  EXPECT_EQ(record.Specular.r, 0.0f);
  EXPECT_EQ(record.Emissive.b, 0.0f);
  EXPECT_EQ(record.Power, 0.0f);
  EXPECT_EQ(m->GetStartIndex(), 0u);
  EXPECT_EQ(m->GetPrimitiveCount(), 0u);
  EXPECT_EQ(m->GetTexture(0), nullptr);
  EXPECT_EQ(m->GetValueTable()[0], 0xFFFFFFFFu);
  EXPECT_EQ(m->GetValueTable()[VornMaterial::kValueCount - 1], 0xFFFFFFFFu);

  D3DMATERIAL8 given{};
  given.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  given.Power = 7.0f;
  m->SetMaterial(&given);
  m->GetMaterial(&record);
  EXPECT_EQ(std::memcmp(&record, &given, sizeof record), 0);
  m->GetMaterialPointer()->Power = 9.0f;  // the material's own copy
  m->GetMaterial(&record);
  EXPECT_EQ(record.Power, 9.0f);
  m->SetRange(30, 12);
  EXPECT_EQ(m->GetStartIndex(), 30u);
  EXPECT_EQ(m->GetPrimitiveCount(), 12u);
  m->Release();
}

TEST(Material, TextureReferences) {
  Counted* a = new Counted();
  Counted* b = new Counted();
  VornMaterial* m = new VornMaterial();
  m->SetTexture(a, 0);
  m->SetTexture(a, 0);  // the same texture again: still one reference from the material
  EXPECT_EQ(a->GetRefCount(), 2u);
  m->SetTexture(b, 1);
  EXPECT_EQ(m->GetTexture(1), b);
  EXPECT_EQ(b->GetRefCount(), 2u);
  // Stages other than 0 and 1 do nothing.
  for (uint32_t stage : {2u, 0xFFFFFFFFu}) {
    m->SetTexture(b, stage);
    EXPECT_EQ(m->GetTexture(stage), nullptr);
  }
  EXPECT_EQ(b->GetRefCount(), 2u);
  m->SetTexture(nullptr, 1);
  EXPECT_EQ(b->GetRefCount(), 1u);
  EXPECT_EQ(m->GetTexture(1), nullptr);
  m->SetTexture(b, 1);
  m->Release();  // each texture released exactly once
  EXPECT_EQ(a->GetRefCount(), 1u);
  EXPECT_EQ(b->GetRefCount(), 1u);
  a->Release();
  b->Release();
}

}  // namespace
