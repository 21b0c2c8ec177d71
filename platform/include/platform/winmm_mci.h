// The MCI command-string interface: one call takes a whole command ("play cdaudio from 0 to
// 5000 notify") and answers with a result code and, for queries, a reply text.
//
// Devices: "cdaudio" (the virtual CD drive of the process), files opened with "type waveaudio"
// and "type sequencer". A device is named by the alias it was opened with; positions and lengths
// are in milliseconds unless the CD's time format is msf ("mm:ss:ff", 75 frames a second).
// A "play ... notify" posts MM_MCINOTIFY to the callback window when it reaches its end
// (MCI_NOTIFY_SUCCESSFUL), when a newer notify command replaces it (MCI_NOTIFY_SUPERSEDED) or
// when a stop, seek, close or another play cuts it off (MCI_NOTIFY_ABORTED); lParam is the
// device id. Positions follow the platform clock; the ends are noticed each time the mixer
// renders and at every command.
#pragma once

#include "platform/win32_types.h"

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

#ifndef MM_MCINOTIFY
#define MM_MCINOTIFY 0x03B9
#endif

#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_NO_CLOSING_QUOTE (MCIERR_BASE + 38)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)

// Runs one command. `reply` (may be null) receives the answer of a query, NUL-terminated and
// cut to `replySize` bytes; `callback` is the window a "notify" command reports to.
MCIERROR mciSendStringA(LPCSTR command, LPSTR reply, UINT replySize, HWND callback);
