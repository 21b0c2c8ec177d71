// The exports an image plug-in ("*.SPI", a shared object) must provide, with C linkage.
#pragma once

#include "platform/win32_types.h"

extern "C" {
// Non-zero when the plug-in can decode the file; path is the file's name, head points to the
// file's bytes (at least its first 2,048).
typedef int (*VornSpiIsSupported)(LPCSTR path, void* head);
// Decodes a picture. With flag 1 the source is memory: buffer holds length bytes. On success
// (0) *info receives a local-memory block holding a BITMAPINFOHEADER and its palette, *bits
// one holding the DIB rows; the caller frees both with LocalFree. progress may be null.
typedef int (*VornSpiGetPicture)(LPCSTR buffer, LONG_PTR length, UINT flag, HLOCAL* info,
                                 HLOCAL* bits, void* progress, LONG_PTR data);
}
