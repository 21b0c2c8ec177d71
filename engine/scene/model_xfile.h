// What the X-file loaders share among themselves.
#pragma once

#include "engine/scene/frame.h"
#include "platform/dxfile.h"

// The object's name into a cleared 256-byte buffer, cut to 255 bytes; empty when the object has
// none or it cannot be read.
void VornXFileName(IDirectXFileObject* object, char out[VornFrame::kNameSize]);

// The object's template, or null when it cannot be read.
const GUID* VornXFileType(IDirectXFileData* data);
