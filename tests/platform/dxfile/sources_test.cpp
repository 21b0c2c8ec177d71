// Where files come from (a file relative to the current folder, or an "XFILE" resource), and
// the test controls of the component.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/testing/dxfile.h"
#include "platform/win32_resource.h"
#include "tests/platform/dxfile/dxfile_fixture.h"
#include "tests/platform/win32/base_temp_dir.h"
#include "tools/xfile/x_writer.h"

namespace dxfiletest {
namespace {

// Opens X files by path and by resource, and drives the switches that make creation or
// registration fail on demand. The skinned arm made by the writer tool is the usual sample, and a
// good load of it gives two top-level objects. Tests that need a component of their own make one
// with Create and load the templates with Register. To run the fixture's helpers on it they swap
// it into component_, and swap back before releasing it.
class DxFileSourceTest : public DxFileTest {};

// Loads one file by path and dumps its objects. The empty vector returned on failure looks the
// same as a file without objects, so callers must look at result too.
std::vector<Dumped> FromFile(IDirectXFile* component, const char* path, HRESULT* result) {
  IDirectXFileEnumObject* objects = nullptr;
  *result = component->CreateEnumObject(const_cast<char*>(path), DXFILELOAD_FROMFILE, &objects);
  if (FAILED(*result)) return {};
  std::vector<Dumped> all = DumpAll(objects);
  objects->Release();
  return all;
}

TEST_F(DxFileSourceTest, FileAndResourceEnumerateAlike) {
  base_test::TempDir dir;
  // Declared after dir, so it is destroyed first: the old working directory is restored before the
  // temporary folder is deleted.
  base_test::CwdGuard cwd;
  ASSERT_EQ(mkdir((dir / "Models").c_str(), 0700), 0);
  const std::vector<uint8_t> arm = xwriter::SkinnedArm({});
  base_test::WriteBytes(dir / "Models/arm.x", std::string(arm.begin(), arm.end()));
  // The paths below are relative, so they resolve against this folder. The guard above already
  // holds the directory to go back to.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  const std::vector<Dumped> fromResource = Parse(arm);
  ASSERT_EQ(fromResource.size(), 2u);
  // The engine's spelling: backslashes, any case.
  HRESULT hr;
  // The file on disk is Models/arm.x, so both the folder and the file name differ in case from the
  // request, and the separator has to be translated.
  EXPECT_TRUE(FromFile(component_, "models\\ARM.x", &hr) == fromResource);
  EXPECT_EQ(hr, DXFILE_OK);

  // A missing name fails both ways.
  FromFile(component_, "models\\none.x", &hr);
  EXPECT_EQ(hr, DXFILEERR_FILENOTFOUND);
  DXFILELOADRESOURCE missing = {nullptr, "dxfile_none", "XFILE"};
  // Starts as a non-null marker, so the null check below proves that a failed call clears the
  // output.
  IDirectXFileEnumObject* objects = reinterpret_cast<IDirectXFileEnumObject*>(1);
  EXPECT_EQ(component_->CreateEnumObject(&missing, DXFILELOAD_FROMRESOURCE, &objects),
            DXFILEERR_RESOURCENOTFOUND);
  EXPECT_EQ(objects, nullptr);
  // The right name of another type is not an X file resource.
  platform::AddProgramResource("dxfile_other_type", "OTHER", arm.data(), arm.size());
  DXFILELOADRESOURCE otherType = {nullptr, "dxfile_other_type", "XFILE"};
  EXPECT_EQ(component_->CreateEnumObject(&otherType, DXFILELOAD_FROMRESOURCE, &objects),
            DXFILEERR_RESOURCENOTFOUND);
  // Sources this component does not read.
  EXPECT_EQ(component_->CreateEnumObject(const_cast<char*>("models\\arm.x"), 2, &objects),
            DXFILEERR_BADVALUE);
  EXPECT_EQ(component_->CreateEnumObject(nullptr, DXFILELOAD_FROMFILE, &objects),
            DXFILEERR_BADVALUE);
}

TEST_F(DxFileSourceTest, ObjectsOutliveTheirEnumerationAndComponent) {
  IDirectXFileEnumObject* objects = nullptr;
  ASSERT_EQ(Open(xwriter::SkinnedArm({}), &objects), DXFILE_OK);
  IDirectXFileData* frame = nullptr;
  ASSERT_EQ(objects->GetNextDataObject(&frame), DXFILE_OK);
  // From here frame holds the one reference the test still has, so the data below it must be kept
  // alive through the frame and not by the enumerator or the component.
  objects->Release();
  component_->Release();
  // The reference has just been given up, so the fixture must not be left with the old pointer.
  component_ = nullptr;
  // The frame still reads, and so does everything below it.
  const Dumped dumped = Dump(frame);
  EXPECT_EQ(dumped.name, "arm_root");
  EXPECT_EQ(dumped.children.size(), 3u);
  frame->Release();
}

// Makes a component with no templates registered. It returns null when creation fails, and
// otherwise a reference the caller must release.
IDirectXFile* Create(HRESULT* result) {
  IDirectXFile* component = nullptr;
  *result = CoCreateInstance(CLSID_CDirectXFile, nullptr, 7, IID_IDirectXFile,
                             reinterpret_cast<void**>(&component));
  return component;
}

// The cast is needed because the template text is a const array while the call takes a writable
// pointer.
HRESULT Register(IDirectXFile* component) {
  return component->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                      D3DRM_XTEMPLATE_BYTES);
}

TEST_F(DxFileSourceTest, CreationFailsOnceWithTheGivenResult) {
  // Arms a single failure: the first Create below uses it up and the second succeeds without any
  // reset.
  platform::testing::FailNextDirectXFileCreate(REGDB_E_CLASSNOTREG);
  HRESULT hr;
  IDirectXFile* component = Create(&hr);
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(component, nullptr);
  component = Create(&hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(Register(component), DXFILE_OK);
  EXPECT_EQ(Register(component), DXFILE_OK);
  component->Release();
}

TEST_F(DxFileSourceTest, RegistrationFailsOnlyOnTheChosenCall) {
  const std::vector<uint8_t> arm = xwriter::SkinnedArm({});
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    // Clears the failure and call count of the previous round, so that failing counts from this
    // component's first registration.
    platform::testing::ResetDirectXFile();
    platform::testing::FailRegisterTemplates(failing, E_OUTOFMEMORY);
    HRESULT hr;
    IDirectXFile* component = Create(&hr);
    ASSERT_EQ(hr, S_OK);
    // With failing = 2 the results run good, E_OUTOFMEMORY, good. Three calls show that the
    // failure neither comes early nor repeats.
    for (int call = 1; call <= 3; ++call)
      EXPECT_EQ(Register(component), call == failing ? E_OUTOFMEMORY : DXFILE_OK) << call;
    // Creation and enumeration are untouched.
    std::swap(component, component_);
    // At least one of the three registrations succeeded, so the templates are there and the arm
    // parses to its usual two objects.
    EXPECT_EQ(Parse(arm).size(), 2u);
    std::swap(component, component_);
    component->Release();
  }
  // The failed call registered nothing: a component whose only registration failed knows no
  // standard template.
  platform::testing::ResetDirectXFile();
  platform::testing::FailRegisterTemplates(1, E_FAIL);
  HRESULT hr;
  IDirectXFile* component = Create(&hr);
  ASSERT_EQ(Register(component), E_FAIL);
  std::swap(component, component_);
  EXPECT_EQ(Open(std::string("xof 0303txt 0032\nFrame { }\n")), DXFILEERR_NOTEMPLATE);
  // Puts the fixture's own component back, so the release below drops the local one.
  std::swap(component, component_);
  component->Release();
}

}  // namespace
}  // namespace dxfiletest
