// DirectSound 8: one device object, its primary buffer and static secondary buffers, all
// playing through the platform's one mixer.
#pragma once

#include "platform/win32_com.h"
#include "platform/winmm_mmio.h"

typedef const GUID* LPCGUID;

DEFINE_GUID(IID_IDirectSound, 0x279AFA83, 0x4981, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5,
            0x60);
DEFINE_GUID(IID_IDirectSound8, 0xC50A7E93, 0xF395, 0x4834, 0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09,
            0x66);
DEFINE_GUID(IID_IDirectSoundBuffer, 0x279AFA85, 0x4981, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B,
            0xE5, 0x60);
DEFINE_GUID(IID_IDirectSoundBuffer8, 0x6825A449, 0x7524, 0x4D82, 0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3,
            0xAB, 0x1E);
// The device class for CoCreateInstance; such an object still needs IDirectSound8::Initialize.
DEFINE_GUID(CLSID_DirectSound8, 0x3901CC3F, 0x84B5, 0x4FA4, 0xBA, 0x35, 0xAA, 0x81, 0x72, 0xB8,
            0xA0, 0x9B);
DEFINE_GUID(KSDATAFORMAT_SUBTYPE_PCM, 0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00,
            0x38, 0x9B, 0x71);

// The standard effects: the class of each (DSEFFECTDESC) and the interface of its object
// (GetObjectInPath). GUID_All_Objects matches an effect of any class.
DEFINE_GUID(GUID_All_Objects, 0xAA114DE5, 0xC262, 0x4169, 0xA1, 0xC8, 0x23, 0xD6, 0x98, 0xCC, 0x73,
            0xB5);
DEFINE_GUID(GUID_DSFX_STANDARD_GARGLE, 0xDAFD8210, 0x5711, 0x4B91, 0x9F, 0xE3, 0xF7, 0x5B, 0x7A,
            0xE2, 0x79, 0xBF);
DEFINE_GUID(GUID_DSFX_STANDARD_CHORUS, 0xEFE6629C, 0x81F7, 0x4281, 0xBD, 0x91, 0xC9, 0xD6, 0x04,
            0xA9, 0x5A, 0xF6);
DEFINE_GUID(GUID_DSFX_STANDARD_FLANGER, 0xEFCA3D92, 0xDFD8, 0x4672, 0xA6, 0x03, 0x74, 0x20, 0x89,
            0x4B, 0xAD, 0x98);
DEFINE_GUID(GUID_DSFX_STANDARD_ECHO, 0xEF3E932C, 0xD40B, 0x4F51, 0x8C, 0xCF, 0x3F, 0x98, 0xF1, 0xB2,
            0x9D, 0x5D);
DEFINE_GUID(GUID_DSFX_STANDARD_DISTORTION, 0xEF114C90, 0xCD1D, 0x484E, 0x96, 0xE5, 0x09, 0xCF, 0xAF,
            0x91, 0x2A, 0x21);
DEFINE_GUID(GUID_DSFX_STANDARD_COMPRESSOR, 0xEF011F79, 0x4000, 0x406D, 0x87, 0xAF, 0xBF, 0xFB, 0x3F,
            0xC3, 0x9D, 0x57);
DEFINE_GUID(GUID_DSFX_STANDARD_PARAMEQ, 0x120CED89, 0x3BF4, 0x4173, 0xA1, 0x32, 0x3C, 0xB4, 0x06,
            0xCF, 0x32, 0x31);
DEFINE_GUID(GUID_DSFX_STANDARD_I3DL2REVERB, 0xEF985E71, 0xD5C7, 0x42D4, 0xBA, 0x4D, 0x2D, 0x07,
            0x3E, 0x2E, 0x96, 0xF4);
DEFINE_GUID(IID_IDirectSoundFXGargle8, 0xD616F352, 0xD622, 0x11CE, 0xAA, 0xC5, 0x00, 0x20, 0xAF,
            0x0B, 0x99, 0xA3);
DEFINE_GUID(IID_IDirectSoundFXChorus8, 0x880842E3, 0x145F, 0x43E6, 0xA9, 0x34, 0xA7, 0x18, 0x06,
            0xE5, 0x05, 0x47);
DEFINE_GUID(IID_IDirectSoundFXFlanger8, 0x903E9878, 0x2C92, 0x4072, 0x9B, 0x2C, 0xEA, 0x68, 0xF5,
            0x39, 0x67, 0x83);
DEFINE_GUID(IID_IDirectSoundFXEcho8, 0x8BD28EDF, 0x50DB, 0x4E92, 0xA2, 0xBD, 0x44, 0x54, 0x88, 0xD1,
            0xED, 0x42);
DEFINE_GUID(IID_IDirectSoundFXDistortion8, 0x8ECF4326, 0x455F, 0x4D8B, 0xBD, 0xA9, 0x8D, 0x5D, 0x3E,
            0x9E, 0x3E, 0x0B);
DEFINE_GUID(IID_IDirectSoundFXCompressor8, 0x4BBD1154, 0x62F6, 0x4E2C, 0xA1, 0x5C, 0xD3, 0xB6, 0xC4,
            0x17, 0xF7, 0xA0);
DEFINE_GUID(IID_IDirectSoundFXParamEq8, 0xC03CA9FE, 0xFE90, 0x4204, 0x80, 0x78, 0x82, 0x33, 0x4C,
            0xD1, 0x77, 0xDA);
DEFINE_GUID(IID_IDirectSoundFXI3DL2Reverb8, 0x4B166A6A, 0x0D66, 0x43F3, 0x80, 0xE3, 0xEE, 0x62,
            0x80, 0xDE, 0xE1, 0xA4);

#define DS_OK S_OK
#define DSERR_ALLOCATED ((HRESULT)0x8878000Au)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001Eu)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL ((HRESULT)0x88780032u)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046u)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064u)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER ((HRESULT)0x88780078u)
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_BUFFERLOST ((HRESULT)0x88780096u)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AAu)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082u)
#define DSERR_BUFFERTOOSMALL ((HRESULT)0x887800B4u)
#define DSERR_FXUNAVAILABLE ((HRESULT)0x887800DCu)
#define DSERR_OBJECTNOTFOUND ((HRESULT)0x88784161u)
#define DSERR_NOINTERFACE E_NOINTERFACE

// Cooperative levels.
#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

// Buffer capabilities.
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCHARDWARE 0x00000004u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRL3D 0x00000010u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100u
#define DSBCAPS_CTRLFX 0x00000200u
#define DSBCAPS_STICKYFOCUS 0x00004000u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBFREQUENCY_ORIGINAL 0u
#define DSBFREQUENCY_MIN 100u
#define DSBFREQUENCY_MAX 100000u
#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu
// A buffer with effect control holds at least this many milliseconds of sound.
#define DSBSIZE_FX_MIN 150u

// Results of SetFX, one per effect.
#define DSFXR_PRESENT 0u
#define DSFXR_LOCSOFTWARE 2u
#define DSFXR_UNKNOWN 5u

// The I3DL2 environment presets of the reverb effect: 0 (default) to 29 (plate).
#define DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT 0u
#define DSFX_I3DL2_ENVIRONMENT_PRESET_PLATE 29u

typedef struct _DSEFFECTDESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidDSFXClass;
  DWORD_PTR dwReserved1;
  DWORD_PTR dwReserved2;
} DSEFFECTDESC, *LPDSEFFECTDESC;
typedef const DSEFFECTDESC* LPCDSEFFECTDESC;

typedef struct _DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

// A secondary buffer holds its sound in its own memory: Lock hands out that memory and Unlock
// passes the locked bytes to the mixer. A static buffer is written once before it is played.
// Only 8- and 16-bit PCM (also in the extensible form), one or two channels, 100 to 100,000 Hz.
struct IDirectSoundBuffer : IUnknown {
  // Play and write cursors in bytes (the same for our buffers).
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD size,
                                              LPDWORD written) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) = 0;
  // The region [offset, offset + bytes) wrapping at the end of the buffer: the part before the
  // end in (*ptr1, *bytes1), the wrapped part in (*ptr2, *bytes2) (null and 0 when none).
  virtual HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1,
                                         LPVOID* ptr2, LPDWORD bytes2, DWORD flags) = 0;
  // Plays from the current position; DSBPLAY_LOOPING wraps at the end, otherwise the buffer
  // stops there and its position returns to 0.
  virtual HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) = 0;
  // Primary buffer only (secondary buffers: DSERR_INVALIDCALL).
  virtual HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPan(LONG pan) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) = 0;
  // Stops and keeps the position.
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2,
                                           DWORD bytes2) = 0;
  virtual HRESULT STDMETHODCALLTYPE Restore() = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// Every secondary buffer also answers IID_IDirectSoundBuffer8: the effect chain of a buffer
// created with DSBCAPS_CTRLFX.
struct IDirectSoundBuffer8 : IDirectSoundBuffer {
  // Replaces the buffer's whole effect chain with `count` effects (0 removes them all). Only on
  // a stopped, unlocked buffer with DSBCAPS_CTRLFX. results (may be null) gets one DSFXR_* per
  // effect.
  virtual HRESULT STDMETHODCALLTYPE SetFX(DWORD count, LPCDSEFFECTDESC effects,
                                          LPDWORD results) = 0;
  // The interface iid of the index-th effect of class object (or of any class with
  // GUID_All_Objects). DSERR_OBJECTNOTFOUND when there is no such effect, E_NOINTERFACE when
  // it does not have that interface.
  virtual HRESULT STDMETHODCALLTYPE GetObjectInPath(REFGUID object, DWORD index, REFGUID iid,
                                                    LPVOID* out) = 0;
};
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER8;

// The effect objects. Each runs with the platform's default parameters; the reverb's preset
// selects one of the 30 I3DL2 environments.
struct IDirectSoundFXGargle8 : IUnknown {};
struct IDirectSoundFXChorus8 : IUnknown {};
struct IDirectSoundFXFlanger8 : IUnknown {};
struct IDirectSoundFXEcho8 : IUnknown {};
struct IDirectSoundFXDistortion8 : IUnknown {};
struct IDirectSoundFXCompressor8 : IUnknown {};
struct IDirectSoundFXParamEq8 : IUnknown {};
struct IDirectSoundFXI3DL2Reverb8 : IUnknown {
  // DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT .. _PLATE; E_INVALIDARG otherwise.
  virtual HRESULT STDMETHODCALLTYPE SetPreset(DWORD preset) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPreset(LPDWORD preset) = 0;
};

struct IDirectSound : IUnknown {
  // outer must be null. A buffer lives on after the device object is released.
  virtual HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc,
                                                      LPDIRECTSOUNDBUFFER* buffer,
                                                      LPUNKNOWN outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) = 0;
  // Frees what the mixer can spare; needs a cooperative level set.
  virtual HRESULT STDMETHODCALLTYPE Compact() = 0;
  // Opens the device (null or GUID_NULL: the default, the only one) for an object made with
  // CoCreateInstance; DSERR_ALREADYINITIALIZED on a second call. DirectSoundCreate returns
  // objects already initialised.
  virtual HRESULT STDMETHODCALLTYPE Initialize(LPCGUID device) = 0;
};
typedef IDirectSound* LPDIRECTSOUND;
typedef IDirectSound IDirectSound8;
typedef IDirectSound* LPDIRECTSOUND8;

// device: null for the default device (the only one). DSERR_NODRIVER when there is no output.
// The object is also made by CoCreateInstance(CLSID_DirectSound8, ..., IID_IDirectSound8).
HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer);
HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* ds, LPUNKNOWN outer);

namespace platform {

// Opens the sound output that every voice is mixed into, as the first voice would. Opening a
// device found by probing (and falling back to a silent one where none answers) can take a
// fifth of a second; a program may start it while it waits for something else. Any thread,
// any number of times.
void StartSoundOutput();

}  // namespace platform
