// What the X-file loaders share among themselves.
#pragma once

#include "engine/scene/frame.h"
#include "platform/dxfile.h"

// The object's name into a cleared 256-byte buffer, cut to 255 bytes; empty when the object has
// none or it cannot be read.
void VornXFileName(IDirectXFileObject* object, char out[VornFrame::kNameSize]);

// The object's template, or null when it cannot be read.
const GUID* VornXFileType(IDirectXFileData* data);

// Calls visit(child, type) for every child of the object that is a data object, in file order;
// type is null when it cannot be read. References and binary children are passed over. The
// child is released after the visit.
template <class Visit>
void VornXFileEachData(IDirectXFileData* data, Visit visit) {
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(data->GetNextObject(&child)) && child) {
    IDirectXFileData* childData = nullptr;
    if (SUCCEEDED(
            child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&childData))) &&
        childData) {
      visit(childData, VornXFileType(childData));
      childData->Release();
    }
    child->Release();
    child = nullptr;
  }
}
