// The DirectX File component: X files (text or binary encoding) read through COM objects.
// Create it with CoCreateInstance(CLSID_CDirectXFile, nullptr, CLSCTX_INPROC_SERVER | ...,
// IID_IDirectXFile). Templates are registered first; an enumeration object then parses a whole
// file (or an "XFILE" resource) at once and hands out its top-level data objects in file order.
//
// GetData layout: the object's members packed in template order, little-endian, without
// padding. WORD/SWORD 2 bytes, DWORD/SDWORD 4, FLOAT 4 (also in files of float size 0064),
// DOUBLE 8, CHAR/UCHAR 1, STRING a `const char*` to a terminated copy owned by the data object
// (valid while the object lives). Members of template type are inlined, arrays hold their
// elements back to back.
//
// Limits of this implementation: names (objects, templates, members) are at most 255 bytes,
// so a name always fits a 256-byte buffer with its terminator; longer ones fail the parse.
// Compressed encodings ("tzip", "bzip") are refused. Only the file and resource sources exist.
#pragma once

#include "platform/win32_com.h"
#include "platform/win32_types.h"

// clang-format off
DEFINE_GUID(CLSID_CDirectXFile, 0x4516EC43, 0x8F20, 0x11D0, 0x9B, 0x6D, 0x00, 0x00, 0xC0, 0x78, 0x1B, 0xC3);
DEFINE_GUID(IID_IDirectXFile, 0x3D82AB40, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(IID_IDirectXFileEnumObject, 0x3D82AB41, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(IID_IDirectXFileObject, 0x3D82AB43, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(IID_IDirectXFileData, 0x3D82AB44, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(IID_IDirectXFileDataReference, 0x3D82AB45, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);

// Type identifiers of the standard templates the engine dispatches on (GetType).
DEFINE_GUID(TID_D3DRMMesh, 0x3D82AB44, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(TID_D3DRMFrame, 0x3D82AB46, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(TID_D3DRMMaterial, 0x3D82AB4D, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(TID_D3DRMAnimation, 0x3D82AB4F, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(TID_D3DRMAnimationSet, 0x3D82AB50, 0x62DA, 0x11CF, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33);
DEFINE_GUID(TID_D3DRMFrameTransformMatrix, 0xF6F23F41, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMMeshMaterialList, 0xF6F23F42, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMMeshNormals, 0xF6F23F43, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMMeshTextureCoords, 0xF6F23F40, 0x7686, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMMeshVertexColors, 0x1630B821, 0x7842, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMTextureFilename, 0xA42790E1, 0x7810, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
DEFINE_GUID(TID_D3DRMAnimationKey, 0x10DD46A8, 0x775B, 0x11CF, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3);
// clang-format on

typedef DWORD DXFILELOADOPTIONS;
#define DXFILELOAD_FROMFILE 0x00u
#define DXFILELOAD_FROMRESOURCE 0x01u

// The source of DXFILELOAD_FROMRESOURCE: a resource of the program (FindResourceA rules).
typedef struct _DXFILELOADRESOURCE {
  HMODULE hModule;
  LPCSTR lpName;
  LPCSTR lpType;
} DXFILELOADRESOURCE, *LPDXFILELOADRESOURCE;

#define MAKE_DXFILEHRESULT(code) ((HRESULT)(0x88760000u | (code)))
#define DXFILE_OK S_OK
#define DXFILEERR_BADOBJECT MAKE_DXFILEHRESULT(850)
#define DXFILEERR_BADVALUE MAKE_DXFILEHRESULT(851)
#define DXFILEERR_BADTYPE MAKE_DXFILEHRESULT(852)
#define DXFILEERR_BADALLOC MAKE_DXFILEHRESULT(854)
#define DXFILEERR_NOTFOUND MAKE_DXFILEHRESULT(855)
#define DXFILEERR_FILENOTFOUND MAKE_DXFILEHRESULT(857)
#define DXFILEERR_RESOURCENOTFOUND MAKE_DXFILEHRESULT(858)
#define DXFILEERR_BADRESOURCE MAKE_DXFILEHRESULT(860)
#define DXFILEERR_BADFILETYPE MAKE_DXFILEHRESULT(861)
#define DXFILEERR_BADFILEVERSION MAKE_DXFILEHRESULT(862)
#define DXFILEERR_BADFILEFLOATSIZE MAKE_DXFILEHRESULT(863)
#define DXFILEERR_BADFILECOMPRESSIONTYPE MAKE_DXFILEHRESULT(864)
#define DXFILEERR_BADFILE MAKE_DXFILEHRESULT(865)
#define DXFILEERR_PARSEERROR MAKE_DXFILEHRESULT(866)
#define DXFILEERR_NOTEMPLATE MAKE_DXFILEHRESULT(867)
#define DXFILEERR_BADARRAYSIZE MAKE_DXFILEHRESULT(868)
#define DXFILEERR_BADDATAREFERENCE MAKE_DXFILEHRESULT(869)
#define DXFILEERR_NOMOREOBJECTS MAKE_DXFILEHRESULT(871)

struct IDirectXFileData;

// Common to data objects and references. GetName with a null buffer stores in *length the
// bytes the name needs with its terminator (0 for an unnamed object); with a buffer it copies
// the name when *length is large enough (else DXFILEERR_BADVALUE) and stores the bytes used.
// GetId copies the object's GUID (GUID_NULL when the file gives none).
struct IDirectXFileObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(LPSTR name, DWORD* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetId(GUID* id) = 0;
};

// A data object. GetData(null member) gives the whole object; a member name gives that
// member's bytes (DXFILEERR_BADDATAREFERENCE for a name the template lacks). GetType gives the
// template's GUID. GetNextObject hands out the children in file order, data objects and
// references alike (ask them for IID_IDirectXFileData or IID_IDirectXFileDataReference), then
// DXFILEERR_NOMOREOBJECTS.
struct IDirectXFileData : IDirectXFileObject {
  virtual HRESULT STDMETHODCALLTYPE GetData(LPCSTR member, DWORD* size, void** data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetType(const GUID** type) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNextObject(IDirectXFileObject** child) = 0;
};

// A reference to another data object of the same file, by name or GUID. Resolve hands out the
// object referred to, or DXFILEERR_NOTFOUND when the file has none of that name.
struct IDirectXFileDataReference : IDirectXFileObject {
  virtual HRESULT STDMETHODCALLTYPE Resolve(IDirectXFileData** data) = 0;
};

// The top-level data objects of one parsed file, in file order, then DXFILEERR_NOMOREOBJECTS.
struct IDirectXFileEnumObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetNextDataObject(IDirectXFileData** data) = 0;
};

// RegisterTemplates parses an X file of template definitions (either encoding) and adds its
// templates to this object; nothing is added when it fails. A template already known by name
// is replaced. CreateEnumObject parses a whole file with the templates registered so far (plus
// the file's own): source is a path (DXFILELOAD_FROMFILE, relative to the current directory,
// platform path rules) or a DXFILELOADRESOURCE (DXFILELOAD_FROMRESOURCE). Failures:
// DXFILEERR_FILENOTFOUND, DXFILEERR_RESOURCENOTFOUND, DXFILEERR_BADFILETYPE (no X header),
// DXFILEERR_BADFILEVERSION, DXFILEERR_BADFILEFLOATSIZE, DXFILEERR_BADFILECOMPRESSIONTYPE,
// DXFILEERR_NOTEMPLATE (an object of an unknown template), DXFILEERR_BADARRAYSIZE,
// DXFILEERR_PARSEERROR (anything else malformed or cut short), DXFILEERR_BADVALUE (bad
// arguments or load option).
struct IDirectXFile : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateEnumObject(LPVOID source, DXFILELOADOPTIONS options,
                                                     IDirectXFileEnumObject** enumObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterTemplates(LPVOID data, DWORD size) = 0;
};

typedef IDirectXFile* LPDIRECTXFILE;
typedef IDirectXFileEnumObject* LPDIRECTXFILEENUMOBJECT;
typedef IDirectXFileObject* LPDIRECTXFILEOBJECT;
typedef IDirectXFileData* LPDIRECTXFILEDATA;
typedef IDirectXFileDataReference* LPDIRECTXFILEDATAREFERENCE;

// The standard template set (frames, meshes and their parts, materials, animation), an X file
// in the text encoding; D3DRM_XTEMPLATE_BYTES is its length without a terminator.
extern const unsigned char D3DRM_XTEMPLATES[];
extern const DWORD D3DRM_XTEMPLATE_BYTES;
