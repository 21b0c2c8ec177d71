// Rectangles and points of floats, as the float variants of the drawing operations read them
// (through virtual getters, so that a caller's own rectangle kinds can be passed).
#pragma once

class VornRectF {
 public:
  VornRectF() = default;
  VornRectF(float left, float top, float right, float bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom) {}
  virtual ~VornRectF() = default;

  virtual float GetLeft() const { return left_; }
  virtual float GetTop() const { return top_; }
  virtual float GetRight() const { return right_; }
  virtual float GetBottom() const { return bottom_; }
  float GetWidth() const { return GetRight() - GetLeft(); }
  float GetHeight() const { return GetBottom() - GetTop(); }
  void Set(float left, float top, float right, float bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
  }

 private:
  float left_ = 0.0f;
  float top_ = 0.0f;
  float right_ = 0.0f;
  float bottom_ = 0.0f;
};

class VornPointF {
 public:
  VornPointF() = default;
  VornPointF(float x, float y) : x_(x), y_(y) {}
  virtual ~VornPointF() = default;

  virtual float GetX() const { return x_; }
  virtual float GetY() const { return y_; }
  void Set(float x, float y) {
    x_ = x;
    y_ = y;
  }

 private:
  float x_ = 0.0f;
  float y_ = 0.0f;
};
