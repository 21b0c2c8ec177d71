// DirectDraw, as far as the movie streams use it: the emulation-only DirectDraw object a
// program may hand to the video streams, and the memory surfaces the streams deliver frames
// into. Surfaces live in system memory and are always lockable.
#pragma once

#include "platform/win32_com.h"

DEFINE_GUID(CLSID_DirectDraw, 0xD7B70EE0, 0x4340, 0x11CF, 0xB0, 0x63, 0x00, 0x20, 0xAF, 0xC2, 0xCD,
            0x35);
DEFINE_GUID(IID_IDirectDraw, 0x6C14DB80, 0xA733, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5,
            0x60);
DEFINE_GUID(IID_IDirectDrawSurface, 0x6C14DB81, 0xA733, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B,
            0xE5, 0x60);

// IDirectDraw::Initialize's pseudo-GUID for a software-only object.
#define DDCREATE_EMULATIONONLY ((GUID*)2)

#define DDSCL_NORMAL 0x00000008u
#define DDLOCK_WAIT 0x00000001u

// DDSURFACEDESC::dwFlags: which fields are valid.
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_LPSURFACE 0x00000800u

#define DDPF_RGB 0x00000040u

#define DDERR_ALREADYINITIALIZED ((HRESULT)0x88760005u)
#define DDERR_NOTINITIALIZED ((HRESULT)0x800401F0u)
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_NOTLOCKED ((HRESULT)0x887602C6u)
#define DDERR_SURFACEBUSY ((HRESULT)0x887601C2u)
#define DDERR_GENERIC E_FAIL

typedef struct _DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
} DDPIXELFORMAT;

typedef struct _DDSURFACEDESC {
  DWORD dwSize;  // sizeof(DDSURFACEDESC), set by the caller
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  LPVOID lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
} DDSURFACEDESC, *LPDDSURFACEDESC;

struct IDirectDraw : IUnknown {
  // Once per object: null for the display driver, DDCREATE_EMULATIONONLY for software only
  // (both give the same software object here). A second call: DDERR_ALREADYINITIALIZED.
  virtual HRESULT STDMETHODCALLTYPE Initialize(GUID* driver) = 0;
  // Only DDSCL_NORMAL is meaningful without a display of our own; a window may be null.
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
};

struct IDirectDrawSurface : IUnknown {
  // Whole-surface locks only (rect must be null): fills desc (dwSize must be set) with the
  // size, pitch, pixel format and memory. A surface is locked once at a time
  // (DDERR_SURFACEBUSY).
  virtual HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags,
                                         HANDLE event) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID bits) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC desc) = 0;
};
