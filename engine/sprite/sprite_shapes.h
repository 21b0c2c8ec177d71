// The rectangle and point interfaces the sprite drawing operations read. The program supplies
// the classes; the engine only calls their getters. Arrays of them are walked by
// sizeof(VornRect) / sizeof(VornPoint), so an implementation keeps its values in the base's
// storage and adds no data members of its own.
#pragma once

#include <cstdint>

class VornRect {
 public:
  virtual ~VornRect() = default;
  virtual float GetLeft() const = 0;
  virtual float GetTop() const = 0;
  virtual float GetRight() const = 0;
  virtual float GetBottom() const = 0;
  virtual float GetWidth() const = 0;
  virtual float GetHeight() const = 0;

 protected:
  float values_[4] = {};
};

class VornPoint {
 public:
  virtual void Set(float x, float y) = 0;
  virtual float GetX() const = 0;
  virtual float GetY() const = 0;

 protected:
  ~VornPoint() = default;
  float values_[2] = {};
};
