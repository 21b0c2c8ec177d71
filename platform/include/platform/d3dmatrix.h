// The vector and matrix value types shared by Direct3D 8 and D3DX 8. Kept in a header of its own
// so that both the device declarations and the D3DX math subset can include it.
#pragma once

#include "platform/win32_types.h"

typedef struct _D3DVECTOR {
  float x;
  float y;
  float z;
} D3DVECTOR;

// Row-vector convention: a point is a row vector multiplied on the left; row 4 is the translation.
typedef struct _D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
} D3DMATRIX;
