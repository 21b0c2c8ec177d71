// DirectShow: filter graphs for audio files, created with CoCreateInstance(CLSID_FilterGraph).
// RenderFile builds a graph for an MP3 file (decoded with libmpg123) or a RIFF WAVE file of PCM
// or float samples; the graph plays through the platform's one mixer. Files with pictures are
// not rendered here: every graph is audio only, so its IVideoWindow exists but every call of
// it fails (E_NOINTERFACE).
//
// Each graph has a thread of its own that queues the graph's events and posts the window
// message chosen with IMediaEventEx::SetNotifyWindow for each one. EC_COMPLETE is queued once
// the last sample of the file has been mixed.
#pragma once

#include "platform/win32_com.h"

typedef LONGLONG REFERENCE_TIME;  // 100-nanosecond units
typedef LONG_PTR OAHWND;
typedef LONG OAFilterState;
typedef double REFTIME;

DEFINE_GUID(CLSID_FilterGraph, 0xE436EBB3, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IGraphBuilder, 0x56A868A9, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IMediaControl, 0x56A868B1, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IMediaEvent, 0x56A868B6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IMediaEventEx, 0x56A868C0, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IMediaSeeking, 0x36B73880, 0xC2C8, 0x11CF, 0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF,
            0x60);
DEFINE_GUID(IID_IBasicAudio, 0x56A868B3, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);
DEFINE_GUID(IID_IVideoWindow, 0x56A868B4, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);

#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209u)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218u)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x8004025Cu)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227u)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022Fu)
#define HRESULT_FROM_WIN32_FILE_NOT_FOUND ((HRESULT)0x80070002u)

// Event codes.
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03

// Filter states.
#define State_Stopped 0
#define State_Paused 1
#define State_Running 2

// IMediaSeeking::SetPositions flags.
#define AM_SEEKING_NoPositioning 0x0u
#define AM_SEEKING_AbsolutePositioning 0x1u
#define AM_SEEKING_RelativePositioning 0x2u
#define AM_SEEKING_IncrementalPositioning 0x3u
#define AM_SEEKING_PositioningBitsMask 0x3u

#define OATRUE (-1)
#define OAFALSE 0

struct IGraphBuilder : IUnknown {
  // file: the path as UTF-16 (converted back to the system's code page for the file system);
  // playlist must be null. A graph renders one file.
  virtual HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playlist) = 0;
};

struct IMediaControl : IUnknown {
  // Run plays from the current position; Pause holds it; Stop holds it too (the graph does not
  // rewind: seek back to 0 to play again from the start).
  virtual HRESULT STDMETHODCALLTYPE Run() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetState(LONG timeout_ms, OAFilterState* state) = 0;
};

struct IMediaSeeking : IUnknown {
  // Positions are in REFERENCE_TIME; the whole file is available from 0 to its duration.
  virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  // Moves the current position (absolute or relative, clamped to the file) and sets or keeps
  // the stop position; a graph that is running goes on playing from the new position.
  virtual HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD current_flags,
                                                 LONGLONG* stop, DWORD stop_flags) = 0;
  // Playback rate, 1.0 normal; 0 and negative rates are refused (E_INVALIDARG).
  virtual HRESULT STDMETHODCALLTYPE SetRate(double rate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(double* rate) = 0;
};

struct IMediaEvent : IUnknown {
  // Takes the oldest queued event; E_ABORT when none arrives within timeout_ms.
  virtual HRESULT STDMETHODCALLTYPE GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2,
                                             LONG timeout_ms) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreeEventParams(LONG code, LONG_PTR param1,
                                                    LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  // Each queued event posts `message` (wParam 0, lParam instance) to the window; a null
  // window stops the posting.
  virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND window, LONG message,
                                                    LONG_PTR instance) = 0;
};

struct IBasicAudio : IUnknown {
  // Hundredths of a decibel, -10000 to 0; balance -10000 (left) to 10000 (right).
  virtual HRESULT STDMETHODCALLTYPE put_Volume(LONG volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Volume(LONG* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Balance(LONG balance) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Balance(LONG* balance) = 0;
};

struct IVideoWindow : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE put_Owner(OAHWND owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Visible(LONG visible) = 0;
};
