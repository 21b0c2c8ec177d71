// The audio-mixer functions over the process's mixer model: device 0 has a speakers
// destination with a master volume and the wave-output, synthesizer and CD-audio sources with
// volumes 0-65535. The volumes scale what the platform mixer plays on those lines (master ×
// line); other topologies come from the test controls (platform/testing/winmm.h).
#pragma once

#include "platform/win32_types.h"
#include "platform/winmm_mmio.h"

PLATFORM_DECLARE_HANDLE(HMIXER);
typedef HMIXER* LPHMIXER;
// A plain HANDLE, so that an HMIXER converts to it silently while a device number needs an
// explicit cast.
typedef HANDLE HMIXEROBJ;

#define MAXPNAMELEN 32
#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64

#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_INVALPARAM 11u
// Mixer codes start above the general MMSYSERR ones, so a single MMRESULT can hold either kind.
#define MIXERR_BASE 1024u
#define MIXERR_INVALLINE (MIXERR_BASE + 0)
#define MIXERR_INVALCONTROL (MIXERR_BASE + 1)
#define MIXERR_INVALVALUE (MIXERR_BASE + 2)

#define MIXER_OBJECTF_MIXER 0x00000000u
// Sits in the top bit so it can be combined with a query kind: with
// MIXER_GETLINEINFOF_COMPONENTTYPE the flags are 0x80000003.
#define MIXER_OBJECTF_HMIXER 0x80000000u

#define MIXER_GETLINEINFOF_DESTINATION 0x00000000u
#define MIXER_GETLINEINFOF_SOURCE 0x00000001u
#define MIXER_GETLINEINFOF_LINEID 0x00000002u
// The query kinds are numbers, not bits: 3 is not SOURCE and LINEID together, so pass exactly one.
#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003u
#define MIXER_GETLINECONTROLSF_ALL 0x00000000u
#define MIXER_GETLINECONTROLSF_ONEBYID 0x00000001u
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002u
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000u

#define MIXERLINE_LINEF_ACTIVE 0x00000001u
#define MIXERLINE_LINEF_SOURCE 0x80000000u

#define MIXERLINE_COMPONENTTYPE_DST_FIRST 0x00000000u
#define MIXERLINE_COMPONENTTYPE_DST_UNDEFINED 0x00000000u
#define MIXERLINE_COMPONENTTYPE_DST_DIGITAL 0x00000001u
#define MIXERLINE_COMPONENTTYPE_DST_LINE 0x00000002u
#define MIXERLINE_COMPONENTTYPE_DST_MONITOR 0x00000003u
#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 0x00000004u
#define MIXERLINE_COMPONENTTYPE_DST_HEADPHONES 0x00000005u
#define MIXERLINE_COMPONENTTYPE_DST_WAVEIN 0x00000007u
// Source types start at 0x1000, apart from the destination types, so dwComponentType alone tells
// which side a line is on.
#define MIXERLINE_COMPONENTTYPE_SRC_FIRST 0x00001000u
#define MIXERLINE_COMPONENTTYPE_SRC_LINE 0x00001002u
#define MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE 0x00001003u
#define MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER 0x00001004u
#define MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC 0x00001005u
#define MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT 0x00001008u

#define MIXERCONTROL_CONTROLTYPE_MUTE 0x20010002u
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001u

typedef struct tagMIXERCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
} MIXERCAPSA, *LPMIXERCAPSA;

// By the mixer API's contract cbStruct is set before the call, and the query kind decides which
// other fields are input: dwDestination, that plus dwSource, dwLineID, or dwComponentType. The
// rest is filled in.
typedef struct tagMIXERLINEA {
  DWORD cbStruct;
  DWORD dwDestination;
  DWORD dwSource;
  DWORD dwLineID;
  DWORD fdwLine;
  // Pointer-sized, so the structure's size differs between 32-bit and 64-bit builds; take cbStruct
  // from sizeof.
  DWORD_PTR dwUser;
  DWORD dwComponentType;
  DWORD cChannels;
  DWORD cConnections;
  DWORD cControls;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  struct {
    DWORD dwType;
    DWORD dwDeviceID;
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
  } Target;
} MIXERLINEA, *LPMIXERLINEA;

typedef struct tagMIXERCONTROLA {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD dwControlType;
  DWORD fdwControl;
  DWORD cMultipleItems;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  // Signed and unsigned limits share storage. A volume control uses the unsigned pair, here 0 to
  // 65535.
  union {
    struct {
      LONG lMinimum;
      LONG lMaximum;
    };
    struct {
      DWORD dwMinimum;
      DWORD dwMaximum;
    };
    DWORD dwReserved[6];
  } Bounds;
  union {
    DWORD cSteps;
    DWORD cbCustomData;
    DWORD dwReserved[6];
  } Metrics;
} MIXERCONTROLA, *LPMIXERCONTROLA;

// The caller supplies the array pamxctrl with room for cControls entries and gives the entry size
// in cbmxctrl. dwControlID and dwControlType overlap, so the query flag decides which is read.
typedef struct tagMIXERLINECONTROLSA {
  DWORD cbStruct;
  DWORD dwLineID;
  union {
    DWORD dwControlID;
    DWORD dwControlType;
  };
  DWORD cControls;
  DWORD cbmxctrl;
  LPMIXERCONTROLA pamxctrl;
} MIXERLINECONTROLSA, *LPMIXERLINECONTROLSA;

// paDetails points to the caller's array, and cbDetails is the size of one element. Setting two
// channels separately takes cChannels 2 and two 4-byte values; cMultipleItems is 0 for a plain
// volume.
typedef struct tMIXERCONTROLDETAILS {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD cChannels;
  union {
    HWND hwndOwner;
    DWORD cMultipleItems;
  };
  DWORD cbDetails;
  LPVOID paDetails;
} MIXERCONTROLDETAILS, *LPMIXERCONTROLDETAILS;

typedef struct tMIXERCONTROLDETAILS_UNSIGNED {
  DWORD dwValue;
} MIXERCONTROLDETAILS_UNSIGNED, *LPMIXERCONTROLDETAILS_UNSIGNED;

UINT mixerGetNumDevs();
// Each handle opened here is released with mixerClose.
MMRESULT mixerOpen(LPHMIXER mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                   DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
MMRESULT mixerGetDevCapsA(UINT_PTR device, LPMIXERCAPSA caps, UINT size);
// `object` is an open handle (MIXER_OBJECTF_HMIXER) or a device number (MIXER_OBJECTF_MIXER).
MMRESULT mixerGetLineInfoA(HMIXEROBJ object, LPMIXERLINEA line, DWORD flags);
MMRESULT mixerGetLineControlsA(HMIXEROBJ object, LPMIXERLINECONTROLSA controls, DWORD flags);
// Unsigned values, one for all channels (cChannels 1) or one per channel of the line.
MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);
// The usual path is line info by component type, then line controls by type, then this call with
// the dwControlID found. Since master and line multiply, half volume on both plays at about a
// quarter.
MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);
