// DirectMusic 8, as far as MIDI playback goes: a loader that turns Standard MIDI Files into
// segments, performances that play one primary segment each on an audiopath of their own, and
// the audiopath's DirectSound buffer, where volume, pan, status and one effect act. Music is
// synthesised with a General MIDI soundfont and mixed by the platform's one mixer.
#pragma once

#include "platform/dsound.h"
#include "platform/win32_com.h"
#include "platform/win32_window.h"

// Music time: 768 ticks to a quarter note, whatever the file's own division.
typedef LONG MUSIC_TIME;
typedef LONGLONG REFERENCE_TIME;
#define DMUS_PPQ 768

DEFINE_GUID(CLSID_DirectMusicLoader, 0x5A1E7C01, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21, 0x0B,
            0x70, 0x01);
DEFINE_GUID(CLSID_DirectMusicPerformance, 0x5A1E7C02, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x02);
DEFINE_GUID(CLSID_DirectMusicSegment, 0x5A1E7C03, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x03);
DEFINE_GUID(IID_IDirectMusicLoader8, 0x5A1E7C11, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21, 0x0B,
            0x70, 0x11);
DEFINE_GUID(IID_IDirectMusicPerformance8, 0x5A1E7C12, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x12);
DEFINE_GUID(IID_IDirectMusicSegment8, 0x5A1E7C13, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x13);
DEFINE_GUID(IID_IDirectMusicSegmentState, 0x5A1E7C14, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x14);
DEFINE_GUID(IID_IDirectMusicAudioPath8, 0x5A1E7C15, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21,
            0x0B, 0x70, 0x15);
DEFINE_GUID(IID_IDirectMusic, 0x5A1E7C16, 0x3B2D, 0x4C6E, 0x9D, 0x11, 0x6F, 0x4A, 0x21, 0x0B, 0x70,
            0x16);

#define DMUS_E_NOT_FOUND ((HRESULT)0x88781194u)
#define DMUS_E_UNSUPPORTED_STREAM ((HRESULT)0x88781179u)
#define DMUS_E_INVALIDFILE ((HRESULT)0x88781172u)
#define DMUS_E_OUT_OF_RANGE ((HRESULT)0x887811A2u)
#define DMUS_E_NOT_INIT ((HRESULT)0x887811B0u)
#define DMUS_E_ALREADY_INITED ((HRESULT)0x887811B1u)
#define DMUS_E_AUDIOPATHS_NOT_VALID ((HRESULT)0x88781205u)
#define DMUS_E_NO_AUDIOPATH ((HRESULT)0x88781209u)

// Valid-data flags of DMUS_OBJECTDESC.
#define DMUS_OBJ_OBJECT 0x00000001u
#define DMUS_OBJ_CLASS 0x00000002u
#define DMUS_OBJ_NAME 0x00000004u
#define DMUS_OBJ_FILENAME 0x00000010u
#define DMUS_OBJ_FULLPATH 0x00000020u
#define DMUS_OBJ_MEMORY 0x00000400u

#define DMUS_MAX_NAME 64
#define DMUS_MAX_CATEGORY 64
#define DMUS_MAX_FILENAME MAX_PATH

// Standard audiopaths and InitAudio flags.
#define DMUS_APATH_SHARED_STEREOPLUSREVERB 1u
#define DMUS_APATH_DYNAMIC_3D 6u
#define DMUS_APATH_DYNAMIC_MONO 7u
#define DMUS_APATH_DYNAMIC_STEREO 8u
#define DMUS_AUDIOF_ALL 0x3Fu

// GetObjectInPath: every performance channel, and the stage of the audiopath's buffers.
#define DMUS_PCHANNEL_ALL 0xFFFFFFFBu
#define DMUS_PATH_BUFFER 0x6000u

// SetRepeats: repeat for ever.
#define DMUS_SEG_REPEAT_INFINITE 0xFFFFFFFFu

struct DMUS_VERSION {
  DWORD dwVersionMS;
  DWORD dwVersionLS;
};

struct IStream;

// Describes an object for IDirectMusicLoader8::GetObject. dwSize is the record's size as the
// original 32-bit layout has it (848) or sizeof(DMUS_OBJECTDESC).
typedef struct _DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidObject;
  GUID guidClass;
  ULONGLONG ftDate;
  DMUS_VERSION vVersion;
  WCHAR wszName[DMUS_MAX_NAME];
  WCHAR wszCategory[DMUS_MAX_CATEGORY];
  WCHAR wszFileName[DMUS_MAX_FILENAME];
  LONGLONG llMemLength;
  LPBYTE pbMemData;
  IStream* pStream;
} DMUS_OBJECTDESC, *LPDMUS_OBJECTDESC;
#define DMUS_OBJECTDESC_SIZE 848u

struct DMUS_AUDIOPARAMS;

// The shared synthesiser set-up (soundfont and output rate) of the performances attached to it.
struct IDirectMusic : IUnknown {};

struct IDirectMusicSegmentState : IUnknown {
  // The music time the state has reached, counted from the segment's start, within [0, length):
  // a state that has stopped keeps the time at which it stopped.
  virtual HRESULT STDMETHODCALLTYPE GetSeek(MUSIC_TIME* seek) = 0;
};

struct IDirectMusicSegment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) = 0;
  // Times the segment plays again after its first pass; DMUS_SEG_REPEAT_INFINITE loops.
  virtual HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRepeats(DWORD* repeats) = 0;
  // The point a play starts from; DMUS_E_OUT_OF_RANGE at or past the segment's length.
  virtual HRESULT STDMETHODCALLTYPE SetStartPoint(MUSIC_TIME start) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStartPoint(MUSIC_TIME* start) = 0;
  // Binds the instruments to a performance (or an audiopath's performance): its synthesiser
  // loads the soundfont. A segment that was never downloaded still plays once the
  // performance has its synthesiser.
  virtual HRESULT STDMETHODCALLTYPE Download(IUnknown* performanceOrPath) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unload(IUnknown* performanceOrPath) = 0;
};
typedef IDirectMusicSegment IDirectMusicSegment8;

struct IDirectMusicAudioPath : IUnknown {
  // Only the path's buffer is reachable: channel DMUS_PCHANNEL_ALL, stage DMUS_PATH_BUFFER,
  // buffer 0, class GUID_NULL, index 0, IID_IDirectSoundBuffer or IID_IDirectSoundBuffer8.
  virtual HRESULT STDMETHODCALLTYPE GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer,
                                                    REFGUID objectClass, DWORD index, REFGUID iid,
                                                    void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE Activate(BOOL activate) = 0;
};
typedef IDirectMusicAudioPath IDirectMusicAudioPath8;

struct IDirectMusicPerformance : IUnknown {
  // Attaches the performance to *music and *sound, or creates them when they are null (the
  // caller then owns one reference of each). window, paths, channels and flags are recorded.
  virtual HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound,
                                              HWND window, DWORD defaultPathType, DWORD pchannels,
                                              DWORD flags, DMUS_AUDIOPARAMS* params) = 0;
  // A path with a buffer of its own (a stream voice of the mixer).
  virtual HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD pchannels,
                                                            BOOL activate,
                                                            IDirectMusicAudioPath** path) = 0;
  // Plays the segment as the primary segment from its start point, replacing the one that
  // plays (its notes end at once). flags 0 and start time 0: at once. path null: the last path
  // this performance made.
  virtual HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* segmentName,
                                                  IUnknown* transition, DWORD flags,
                                                  __int64 startTime,
                                                  IDirectMusicSegmentState** state, IUnknown* from,
                                                  IUnknown* path) = 0;
  // Stops at once (every note off); time and flags are ignored. Null segment and state: stops
  // whatever plays.
  virtual HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment,
                                         IDirectMusicSegmentState* state, MUSIC_TIME time,
                                         DWORD flags) = 0;
  // Stops, releases the paths' synthesiser and the attached DirectMusic and DirectSound objects.
  virtual HRESULT STDMETHODCALLTYPE CloseDown() = 0;
};
typedef IDirectMusicPerformance IDirectMusicPerformance8;

struct IDirectMusicLoader : IUnknown {
  // From memory only: DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY with CLSID_DirectMusicSegment.
  virtual HRESULT STDMETHODCALLTYPE GetObject(LPDMUS_OBJECTDESC desc, REFIID iid,
                                              void** object) = 0;
  // path: relative to the current directory, backslashes allowed.
  virtual HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID iid, WCHAR* path,
                                                       void** object) = 0;
};
typedef IDirectMusicLoader IDirectMusicLoader8;
