// Model frames: one node of a model's frame tree, with its loaded, animated and combined
// matrices and the animation track bound to it.
#pragma once

#include "engine/core/matrix.h"
#include "engine/core/object.h"

class VornAnimation;

class VornFrame : public VornObject {
 public:
  static constexpr int kNameSize = 256;

  VornFrame();
  ~VornFrame() override = default;

  virtual char* GetName();
  virtual VornMatrix* GetMatrix();
  // Clears the whole field, then stores the name; a longer name keeps its first 255 bytes.
  virtual void SetName(const char* name);
  // 1 when the name equals the string byte for byte, else 0.
  virtual int32_t IsName(const char* name);
  virtual void SetAnimation(VornAnimation* animation);

  VornFrame* parent = nullptr;
  char name[kNameSize] = {};
  VornMatrix localMatrix;
  VornMatrix combinedMatrix;
  VornMatrix animatedMatrix;
  VornAnimation* animation = nullptr;  // not owned
};
