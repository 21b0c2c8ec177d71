// Internal: the COM objects over a parsed document.
#pragma once

#include <memory>

#include "platform/dxfile/document.h"

namespace platform::dxfile {

// A new data object over `node` (one reference); `document` keeps the node alive.
IDirectXFileData* MakeDataObject(std::shared_ptr<const Document> document, const Node* node);

// Copies a name by GetName's protocol.
HRESULT CopyName(const std::string& name, LPSTR buffer, DWORD* length);

}  // namespace platform::dxfile
