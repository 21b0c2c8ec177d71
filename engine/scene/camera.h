// Cameras and the 3D layer's current viewing state.
//
// A camera keeps a projection, a pose (right, up and front axes and a position) and the view
// built from it. Apply makes it the current camera: its view and projection go to the device and
// into the module's current matrices, from which the module derives the view frustum (eight
// corners, six inward planes) that every box test of the frame reads. Pose and projection
// changes take effect only after UpdateView (or SetView) and Apply.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

class VornCamera;
class VornModel;

// Allocates a camera with one reference and lists it; null when memory runs out.
VornCamera* CreateCamera();

class VornCamera : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
  // After a device reset: the current view and projection go to the device again.
  static void OnResetDeviceAll();

  // The current matrices and camera position.
  static void GetViewProjection(VornMatrix* out);
  static void GetCurrentView(VornMatrix* out);
  static void GetCurrentProjection(VornMatrix* out);
  static void GetCurrentPosition(VornVector* out);
  // Overwrite the current view or projection; UpdateTransform makes them count.
  static void SetCurrentView(const VornMatrix& view);
  static void SetCurrentProjection(const VornMatrix& projection);
  // Current view x projection from the current matrices, the frustum from it, both matrices to
  // the device.
  static void UpdateTransform();
  // Frustum corners and planes from a view x projection (sixteen floats). A matrix that cannot
  // be inverted leaves the previous frustum.
  static void UpdateFrustum(const float* viewProjection);
  // 1 when a world-space box (its eight corners and six face planes) may be visible, else 0.
  static uint32_t IsVisible(const float corners[8][3], const float planes[6][4]);
  // The current frustum (tests and pickers).
  static void GetFrustum(float corners[8][3], float planes[6][4]);

  VornCamera();
  ~VornCamera() override;

  // Perspective from a vertical field of view in degrees; aspect 0 takes the viewport's
  // width / height (a viewport without height then leaves the projection as it was).
  virtual void SetPerspective(float fovDegrees, float nearZ, float farZ, float aspect);
  virtual void SetOrtho(float width, float height, float nearZ, float farZ);
  virtual void GetViewProjectionMatrix(VornMatrix* out) const;
  virtual void GetViewMatrix(VornMatrix* out) const;
  virtual void GetProjectionMatrix(VornMatrix* out) const;
  virtual void ResetPose();
  // View and view x projection from the pose (axes normalised in place). A zero-length axis
  // leaves pose and matrices as they were.
  virtual void UpdateView();
  virtual void Yaw(int32_t angle);
  virtual void Pitch(int32_t angle);
  virtual void Roll(int32_t angle);
  // Turns the axes about the camera's own right, up or front axis (65,536 a turn).
  virtual void RotateX(int32_t angle);
  virtual void RotateY(int32_t angle);
  virtual void RotateZ(int32_t angle);
  virtual void Translate(float dx, float dy, float dz);
  // Pose looking from eye at target; up may be null ((0, 1, 0)). A target on the eye, or an up
  // along the look direction, leaves the pose as it was.
  virtual void LookAt(const VornVector* eye, const VornVector* target, const VornVector* up);
  // Position and look direction from a light slot; a zero direction leaves the pose.
  virtual void SetFromLight(uint32_t index);
  // Position and axes copied from the model's pose; null does nothing.
  virtual void SetPoseFromModel(VornModel* model);
  virtual void GetFront(VornVector* out) const;
  virtual void GetUp(VornVector* out) const;
  virtual void GetRight(VornVector* out) const;
  virtual void GetPosition(VornVector* out) const;
  virtual void SetView(const VornMatrix& view);
  // Makes this camera the current one (device transforms, current matrices, frustum).
  virtual void Apply();

  float GetNearZ() const { return nearZ_; }
  float GetFarZ() const { return farZ_; }
  float GetAspect() const { return aspect_; }
  float GetFieldOfView() const { return fieldOfView_; }

 private:
  // Sets front = f, then up and right from f and the given up, the right axis as
  // sign x normalise(f x up). False (nothing changed) when the axes cannot be built.
  bool SetAxesFromFront(VornVector f, VornVector up, float sign);

  VornMatrix projection_;
  VornMatrix view_;
  VornMatrix viewProjection_;
  VornVector front_{0.0f, 0.0f, 1.0f};
  VornVector up_{0.0f, 1.0f, 0.0f};
  VornVector right_{1.0f, 0.0f, 0.0f};
  VornVector position_{0.0f, 0.0f, 0.0f};
  float nearZ_ = 0.0f;
  float farZ_ = 0.0f;
  float aspect_ = 0.0f;
  float fieldOfView_ = 0.0f;
};
