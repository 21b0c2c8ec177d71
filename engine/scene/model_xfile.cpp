// Models from X files: the creator, the walk over the file's top-level objects and frames, and
// the frame matrices. Meshes are read in model_xfile_mesh.cpp, animation sets in
// model_xfile_animation.cpp.
#include <cstdint>
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/model_xfile.h"
#include "platform/dxfile.h"
#include "platform/win32_com.h"

// The skin templates are registered beside the standard set, because the X-file parser can read an
// object only when its template is known. The adjacent literals join into one string with nothing
// between them, so each declaration has to close itself with its own brace.
const char kVornSkinTemplates[] =
    "xof 0303txt 0032"
    "template XSkinMeshHeader {<3cf169ce-ff7c-44ab-93c0-f78f62d172e2>"
    "WORD nMaxSkinWeightsPerVertex;WORD nMaxSkinWeightsPerFace;WORD nBones;}"
    "template VertexDuplicationIndices {<b8d65549-d7c9-4995-89cf-53a9a8b031e3>"
    "DWORD nIndices;DWORD nOriginalVertices;array DWORD indices[nIndices];}"
    "template SkinWeights {<6f0d123b-bad2-4167-a0d0-80224f25fabb>"
    "STRING transformNodeName;DWORD nWeights;array DWORD vertexIndices[nWeights];"
    "array FLOAT weights[nWeights];Matrix4x4 matrixOffset;}";
// Leaves out the terminating zero, so that the registered byte count covers the template text
// alone.
const uint32_t kVornSkinTemplateBytes = sizeof kVornSkinTemplates - 1;

namespace {

// The callback always gets 0: it marks that a step has passed and carries no amount. A null
// callback is allowed.
void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// The DirectX File object with both template sets, or null (its error line logged).
IDirectXFile* OpenComponent(VornProgressCallback callback) {
  // COM must already be initialised on this thread, or the creation fails here. From here on each
  // failing step releases the component before returning, so the caller owns a reference only when
  // it gets a non-null result.
  IDirectXFile* component = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CDirectXFile, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IDirectXFile, reinterpret_cast<void**>(&component))) ||
      !component) {
    VornApp::Log("ERROR Xファイルインスタンスの作成に失敗\n");
    return nullptr;
  }
  Progress(callback);
  if (FAILED(component->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                          D3DRM_XTEMPLATE_BYTES))) {
    VornApp::Log("ERROR D3DRMテンプレートの登録に失敗\n");
    component->Release();
    return nullptr;
  }
  Progress(callback);
  if (FAILED(component->RegisterTemplates(const_cast<char*>(kVornSkinTemplates),
                                          kVornSkinTemplateBytes))) {
    VornApp::Log("ERROR D3D8テンプレートの登録に失敗\n");
    component->Release();
    return nullptr;
  }
  return component;
}

// The file, else a resource of type "XFILE" of that name; null (logged) when neither opens.
IDirectXFileEnumObject* OpenObjects(IDirectXFile* component, const char* fileName) {
  // A file on disk wins over a resource of the same name. The failure of this first attempt is not
  // logged, since the resource may still open.
  IDirectXFileEnumObject* objects = nullptr;
  if (SUCCEEDED(component->CreateEnumObject(const_cast<char*>(fileName), DXFILELOAD_FROMFILE,
                                            &objects)) &&
      objects)
    return objects;
  // The resource is looked up in the module of the application's instance handle, with the file
  // name serving as the resource name.
  DXFILELOADRESOURCE resource{VornApp::GetInstanceHandle(), fileName, "XFILE"};
  objects = nullptr;
  const HRESULT result = component->CreateEnumObject(&resource, DXFILELOAD_FROMRESOURCE, &objects);
  if (SUCCEEDED(result) && objects) return objects;
  // The error text belongs to the resource attempt, even when a file on disk was what the caller
  // meant.
  VornApp::Log("ERROR 列挙オブジェクトの作成に失敗\nファイルがないか無効な可能性があります [%s]\n",
               VornGraphics::GetErrorString(result, nullptr));
  return nullptr;
}

}  // namespace

// Asks for the name twice: first with a null buffer for the length, then for the text itself.
void VornXFileName(IDirectXFileObject* object, char out[VornFrame::kNameSize]) {
  // Clearing the whole buffer first means that every early return leaves a valid empty string.
  // Callers may also copy the full array without carrying over stray bytes.
  for (int i = 0; i < VornFrame::kNameSize; ++i) out[i] = '\0';
  DWORD length = 0;
  if (!object || FAILED(object->GetName(nullptr, &length)) || length == 0) return;
  // Whatever length the file gives, only the first 255 bytes are kept.
  char* full = new char[length + 1]();
  // GetName may write to the size it is given, so it gets a copy and length keeps bounding the
  // loop below.
  DWORD size = length;
  if (SUCCEEDED(object->GetName(full, &size)))
    for (DWORD i = 0; i < length && i < VornFrame::kNameSize - 1 && full[i]; ++i) out[i] = full[i];
  delete[] full;
}

const GUID* VornXFileType(IDirectXFileData* data) {
  const GUID* type = nullptr;
  if (!data || FAILED(data->GetType(&type))) return nullptr;
  return type;
}

// Returns a model on every path. When the component or the file cannot be opened, it holds just
// the root frame and no meshes, so a non-null result does not prove that the file was loaded.
VornModel* CreateModel(const char* fileName, VornProgressCallback callback) {
  auto* model = new VornModel();
  VornModel::List().InsertEnd(model);
  VornApp::Log("○ CreateModel   / ID [0x%08X] / ",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model)));
  // The root exists before loading starts, because LoadXFile hangs the file's top-level frames and
  // meshes on it. It sits in the frame list like the others and is therefore part of the logged
  // frame count.
  auto* root = new VornFrame();
  model->rootFrame = root;
  root->SetName("MASTER_FRAME");
  model->frames.InsertEnd(root);
  Progress(callback);

  IDirectXFile* component = OpenComponent(callback);
  if (!component) return model;
  Progress(callback);
  // Relative file names are resolved against the folder of the executable, whatever directory was
  // current before.
  VornApp::SetCurrentDirectoryToExe();
  VornApp::Log("%s {\n", fileName ? fileName : "");
  IDirectXFileEnumObject* objects = fileName ? OpenObjects(component, fileName) : nullptr;
  if (objects) {
    Progress(callback);
    model->LoadXFile(objects, callback);
    Progress(callback);
    objects->Release();
  }
  component->Release();
  return model;
}

// Dispatches each top-level object by its template and passes over the other kinds. The walk ends
// at the first object that cannot be fetched, and whatever was read before that stays in the
// model.
void VornModel::LoadXFile(IDirectXFileEnumObject* objects, VornProgressCallback callback) {
  IDirectXFileData* data = nullptr;
  while (objects && SUCCEEDED(objects->GetNextDataObject(&data)) && data) {
    Progress(callback);
    if (const GUID* type = VornXFileType(data)) {
      if (*type == TID_D3DRMFrame) {
        LoadFrame(data, rootFrame, nullptr);
      } else if (*type == TID_D3DRMMesh) {
        LoadMesh(data, rootFrame, nullptr);
      } else if (*type == TID_D3DRMAnimationSet) {
        // Tracks are bound by name to the frames already in the list at this moment, so the order
        // of objects in the file matters.
        LoadAnimationSet(data, nullptr);
      }
    }
    Progress(callback);
    data->Release();
    data = nullptr;
  }
  // Bones are looked up only after the whole file has been read, because a skin may name a frame
  // that comes later in the file than its mesh.
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext())
    static_cast<VornMesh*>(o)->FindBone(&frames);

  // The logged size adds up the frames, the model object and the meshes; animation tracks are not
  // part of it.
  double bytes = static_cast<double>(frames.GetCount()) * sizeof(VornFrame) + sizeof(VornModel);
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext())
    bytes += static_cast<VornMesh*>(o)->GetByteSize();
  VornApp::Log("} Frame %d / Mesh %d / %8.3lf KByteUse / Complete!\n",
               static_cast<int>(frames.GetCount()), static_cast<int>(meshes.GetCount()),
               bytes / 1024.0);
}

// Calls itself for nested frames, so the depth of the recursion follows the file. The frame joins
// the list before its children are read, which puts every parent ahead of its descendants.
void VornModel::LoadFrame(IDirectXFileData* data, VornFrame* parent, VornProgressCallback) {
  auto* frame = new VornFrame();
  frames.InsertEnd(frame);
  frame->parent = parent;
  char name[VornFrame::kNameSize];
  VornXFileName(data, name);
  frame->SetName(name);

  // Children may come in any order, as meshes and subframes keep a pointer to the frame and do not
  // copy its matrix. If there are several transforms, the last one stays.
  VornXFileEachData(data, [this, frame](IDirectXFileData* child, const GUID* type) {
    if (!type) return;
    if (*type == TID_D3DRMFrameTransformMatrix) {
      LoadFrameTransform(child, frame, nullptr);
    } else if (*type == TID_D3DRMFrame) {
      LoadFrame(child, frame, nullptr);
    } else if (*type == TID_D3DRMMesh) {
      LoadMesh(child, frame, nullptr);
    }
  });
}

void VornModel::LoadFrameTransform(IDirectXFileData* data, VornFrame* frame, VornProgressCallback) {
  DWORD size = 0;
  void* bytes = nullptr;
  // The null member name asks for the object's whole data. The bytes still belong to the data
  // object, so they are copied out and not kept by pointer.
  if (!frame || FAILED(data->GetData(nullptr, &size, &bytes)) || !bytes) return;
  // A short object would be read past its end.
  if (size < 16 * sizeof(float)) return;
  float values[16];
  std::memcpy(values, bytes, sizeof values);
  frame->localMatrix.SetFloats(values);
}
