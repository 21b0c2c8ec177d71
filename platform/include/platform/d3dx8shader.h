// The D3DX 8 shader assembler and its buffer object. The assembler reads "vs.1.0"/"vs.1.1"
// and "ps.1.0"/"ps.1.1" text (one instruction a line, ';' and '//' comments) and returns the
// Direct3D 8 tokens of "platform/d3d8shader.h" in a buffer.
#pragma once

#include "platform/d3d8shader.h"
#include "platform/win32_types.h"

// A block of bytes with a reference count; Release returns the count left and frees the block
// at 0.
struct ID3DXBuffer {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  virtual ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// A zero-filled buffer of `size` bytes (reference count 1). D3DERR_INVALIDCALL without an
// out pointer, E_OUTOFMEMORY when it cannot be allocated.
HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);

// Assembles `length` bytes of shader text (NUL bytes end it early). flags are not used; no
// constant declarations are produced (*constants, when given, becomes null). On success *code
// holds the tokens (version first, end token last). On failure the result is negative, *code
// is null and *errors (when asked for) holds one line naming the line number and the fault.
HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* code, LPD3DXBUFFER* errors);
// The same for a file (backslashes allowed in the path; at most 1 MiB is read: a longer file
// fails). A missing file fails with D3DXERR_INVALIDDATA.
HRESULT D3DXAssembleShaderFromFileA(LPCSTR srcFile, DWORD flags, LPD3DXBUFFER* constants,
                                    LPD3DXBUFFER* code, LPD3DXBUFFER* errors);
