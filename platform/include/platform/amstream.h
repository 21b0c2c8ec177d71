// Multimedia streams: a movie file read as a primary video stream, delivered frame by frame
// into a DirectDraw surface sample, and a primary audio stream played through the platform's
// mixer. Created with CoCreateInstance(CLSID_AMMultiMediaStream).
//
// Stream times are in 100-nanosecond units. The stream clock is the platform clock
// (QueryPerformanceCounter, so the test controls' virtual clock drives it): it runs from
// SetState(STREAMSTATE_RUN) and holds at STREAMSTATE_STOP; Seek moves it. A sample's Update
// puts the frame due at the current stream time into its surface at once: it never waits for
// a frame and decodes only what it must (late frames are decoded and dropped, not shown).
//
// The video is decoded into the surface in the display's format: X8R8G8B8 on a 32-bit display,
// R5G6B5 or X1R5G5B5 on a 16-bit one (from the 32-bit decode, each channel truncated).
#pragma once

#include "platform/ddraw.h"
#include "platform/dshow.h"

typedef LONGLONG STREAM_TIME;
typedef GUID MSPID;
typedef const MSPID& REFMSPID;
typedef void(STDMETHODCALLTYPE* PAPCFUNC)(DWORD_PTR);

DEFINE_GUID(CLSID_AMMultiMediaStream, 0x49C47CE5, 0x9BA4, 0x11D0, 0x82, 0x12, 0x00, 0xC0, 0x4F,
            0xC3, 0x2C, 0x45);
DEFINE_GUID(IID_IMultiMediaStream, 0xB502D1BC, 0x9A57, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9,
            0x18, 0x9D);
DEFINE_GUID(IID_IMediaStream, 0xB502D1BD, 0x9A57, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18,
            0x9D);
DEFINE_GUID(IID_IStreamSample, 0xB502D1BE, 0x9A57, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18,
            0x9D);
DEFINE_GUID(IID_IAMMultiMediaStream, 0xBEBE595C, 0x9A6F, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9,
            0x18, 0x9D);
DEFINE_GUID(IID_IDirectDrawMediaStream, 0xF4104FCE, 0x9A70, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F,
            0xD9, 0x18, 0x9D);
DEFINE_GUID(IID_IDirectDrawStreamSample, 0xF4104FCF, 0x9A70, 0x11D0, 0x8F, 0xDE, 0x00, 0xC0, 0x4F,
            0xD9, 0x18, 0x9D);
DEFINE_GUID(MSPID_PrimaryVideo, 0xA35FF56A, 0x9FDA, 0x11D0, 0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9,
            0x18, 0x9D);
DEFINE_GUID(MSPID_PrimaryAudio, 0xA35FF56B, 0x9FDA, 0x11D0, 0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9,
            0x18, 0x9D);

typedef enum { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 } STREAM_TYPE;
typedef enum { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 } STREAM_STATE;

// AddMediaStream flags.
#define AMMSF_ADDDEFAULTRENDERER 0x1u

// IStreamSample::Update flags.
#define SSUPDATE_ASYNC 0x1u
#define SSUPDATE_CONTINUOUS 0x2u

#define MS_S_PENDING ((HRESULT)0x00040001)
#define MS_S_NOUPDATE ((HRESULT)0x00040002)
#define MS_S_ENDOFSTREAM ((HRESULT)0x00040003)
#define MS_E_NOSTREAM ((HRESULT)0x8004040Au)
#define MS_E_PURPOSEID ((HRESULT)0x80040403u)
#define MS_E_NOTINIT ((HRESULT)0x80040404u)
#define MS_E_INCOMPATIBLE ((HRESULT)0x8004040Cu)

struct IMediaStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetInformation(MSPID* purpose, STREAM_TYPE* type) = 0;
};

struct IStreamSample : IUnknown {
  // Synchronous updates only (flags 0, no event, no APC): the frame due now is in the surface
  // on return. S_OK, or MS_S_ENDOFSTREAM once the stream time is past the last frame (the
  // surface then keeps the last frame).
  virtual HRESULT STDMETHODCALLTYPE Update(DWORD flags, HANDLE event, PAPCFUNC apc,
                                           DWORD_PTR apc_data) = 0;
};

struct IDirectDrawStreamSample : IStreamSample {
  // The sample's surface (with a reference) and the rectangle the frame occupies.
  virtual HRESULT STDMETHODCALLTYPE GetSurface(IDirectDrawSurface** surface, RECT* rect) = 0;
};

struct IDirectDrawMediaStream : IMediaStream {
  // Makes a sample of its own surface (surface and rect must be null; flags 0), the movie's
  // frame size in the display's format. Only after OpenFile (MS_E_NOTINIT before).
  virtual HRESULT STDMETHODCALLTYPE CreateSample(IDirectDrawSurface* surface, const RECT* rect,
                                                 DWORD flags, IDirectDrawStreamSample** sample) = 0;
};

struct IMultiMediaStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetMediaStream(REFMSPID purpose, IMediaStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetState(STREAM_STATE state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTime(STREAM_TIME* now) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDuration(STREAM_TIME* duration) = 0;
  // Moves the stream time (clamped to 0 .. duration); a running stream goes on from there.
  virtual HRESULT STDMETHODCALLTYPE Seek(STREAM_TIME time) = 0;
};

struct IAMMultiMediaStream : IMultiMediaStream {
  // STREAMTYPE_READ only; flags 0; graph must be null.
  virtual HRESULT STDMETHODCALLTYPE Initialize(STREAM_TYPE type, DWORD flags,
                                               IGraphBuilder* graph) = 0;
  // Declares a stream before OpenFile: MSPID_PrimaryVideo (stream_object: null or an
  // IDirectDraw; flags 0) or MSPID_PrimaryAudio (stream_object null; AMMSF_ADDDEFAULTRENDERER
  // plays it through the mixer). Other purposes: MS_E_PURPOSEID.
  virtual HRESULT STDMETHODCALLTYPE AddMediaStream(IUnknown* stream_object, const MSPID* purpose,
                                                   DWORD flags, IMediaStream** new_stream) = 0;
  // Opens the file (the path in UTF-16, converted to the system's code page for the file
  // system). Fails (VFW_E_INVALID_FILE_FORMAT, VFW_E_UNSUPPORTED_STREAM, file not found) unless
  // each declared stream is in the file and decodes. Once per object.
  virtual HRESULT STDMETHODCALLTYPE OpenFile(LPCWSTR file, DWORD flags) = 0;
};
