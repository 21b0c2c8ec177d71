// Parsing of the text encoding: templates, data objects and their layout, children and
// references, names, and malformed input.
#include <cstring>
#include <string>

#include "tests/platform/dxfile/dxfile_fixture.h"
#include "tools/xfile/x_writer.h"

namespace dxfiletest {
namespace {

// Feeds short X files, mostly written inline as text, through the component and checks what its
// COM interfaces hand back. A test opens a text, takes top-level objects from the enumerator, then
// walks their children and reads bytes, names and GUIDs from them. Texts that use Frame, Mesh
// parts and the like without declaring them rely on the standard templates being registered on the
// fixture's component beforehand. The interfaces handed out are counted references, so the tests
// release what they obtain.
const char kHeader[] = "xof 0303txt 0032\n";

class DxFileParseTest : public DxFileTest {};

// Builds a file whose Holder template mixes sizes and kinds on purpose: an array sized by an
// earlier member, an 8-byte DOUBLE before a 1-byte CHAR, a string, and a two-dimensional array.
// With n = 2, pairs has 2 entries and grid has 2 * 2 = 4 bytes. The [Pair] restriction is what
// lets the Pair child stand inside the Holder.
std::string HolderText() {
  return std::string(kHeader) +
         "# a file of its own templates\n"
         "template Pair { <11111111-2222-3333-4444-555555555555> WORD a; SDWORD b; }\n"
         "template Holder {\n <11111111-2222-3333-4444-555555555556>\n"
         " DWORD n; array Pair pairs[n]; DOUBLE d; CHAR c; STRING s;\n"
         " array UCHAR grid[2][n];\n [Pair]\n}\n"
         "Holder first {\n <AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE>\n"
         " 2;\n 1;-2;, 3;-4;;\n 0.5;\n -3;\n \"hi\";\n 1,2,3,4;\n"
         " // a child\n Pair { 7; 8; }\n}\n";
}

TEST_F(DxFileParseTest, FileTemplatesGiveTheirMembersPackedInOrder) {
  IDirectXFileEnumObject* objects = nullptr;
  ASSERT_EQ(Open(HolderText(), &objects), DXFILE_OK);
  IDirectXFileData* data = nullptr;
  ASSERT_EQ(objects->GetNextDataObject(&data), DXFILE_OK);

  DWORD size = 0;
  void* bytes = nullptr;
  ASSERT_EQ(data->GetData(nullptr, &size, &bytes), DXFILE_OK);
  // Nothing is padded: 4 for n, 2 * 6 for the pairs, 8 for d, 1 for c, one pointer for s and 4 for
  // grid. With 8-byte pointers that makes 37. A compiler's usual struct alignment would give a
  // different size.
  ASSERT_EQ(size, 4u + 2 * 6 + 8 + 1 + sizeof(const char*) + 4);
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Little-endian: n = 2, then a WORD and an SDWORD per pair. So 1;-2 becomes 01 00 FE FF FF FF,
  // and the four-byte member follows the WORD directly.
  const uint8_t pairs[] = {2, 0, 0, 0, 1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0xFC, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(p, pairs, sizeof pairs), 0);
  double d;
  // Offset 16 is 4 + 12. Members are copied out with memcpy because packing leaves later ones,
  // such as the pointer at offset 25, unaligned.
  std::memcpy(&d, p + 16, 8);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(static_cast<int8_t>(p[24]), -3);
  const char* s;
  // A STRING member is stored as a pointer to its characters, not as the characters themselves, so
  // the block's size does not depend on the text's length.
  std::memcpy(&s, p + 25, sizeof s);
  EXPECT_STREQ(s, "hi");
  const uint8_t grid[] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(p + 25 + sizeof s, grid, 4), 0);

  // One member alone.
  void* member = nullptr;
  ASSERT_EQ(data->GetData("grid", &size, &member), DXFILE_OK);
  EXPECT_EQ(size, 4u);
  // The member pointer lies inside the block that the whole-object call returned, so it is a view
  // of the same data and not a separate copy.
  EXPECT_EQ(member, p + 25 + sizeof s);
  EXPECT_EQ(data->GetData("nothing", &size, &member), DXFILEERR_BADDATAREFERENCE);

  GUID id{};
  ASSERT_EQ(data->GetId(&id), DXFILE_OK);
  EXPECT_EQ(id.Data1, 0xAAAAAAAAu);
  // The last byte of the GUID is checked as well as the first field, so a parse that stops early
  // or swaps the tail would show.
  EXPECT_EQ(id.Data4[7], 0xEE);
  const GUID* type = nullptr;
  ASSERT_EQ(data->GetType(&type), DXFILE_OK);
  EXPECT_EQ(type->Data1, 0x11111111u);
  // The two templates differ only in this last byte, 0x55 for Pair and 0x56 for Holder, so it
  // tells them apart.
  EXPECT_EQ(type->Data4[7], 0x56);

  // The child: unnamed, its own data.
  IDirectXFileObject* child = nullptr;
  ASSERT_EQ(data->GetNextObject(&child), DXFILE_OK);
  IDirectXFileData* pair = nullptr;
  // GetNextObject returns the general object interface. Asking it for the data interface adds a
  // second reference, which is why both pair and child are released below.
  ASSERT_EQ(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&pair)), S_OK);
  // Starts at 99 so that the 0 checked below must have been written by GetName. An unnamed object
  // reports length 0, not 1 for a bare terminator.
  DWORD length = 99;
  EXPECT_EQ(pair->GetName(nullptr, &length), DXFILE_OK);
  EXPECT_EQ(length, 0u);
  // Filled beforehand so that the empty string afterwards proves a terminator was written, even
  // though the reported length was 0.
  char name[4] = "xyz";
  length = sizeof name;
  EXPECT_EQ(pair->GetName(name, &length), DXFILE_OK);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(pair->GetData(nullptr, &size, &bytes), DXFILE_OK);
  EXPECT_EQ(size, 6u);
  pair->Release();
  child->Release();
  EXPECT_EQ(data->GetNextObject(&child), DXFILEERR_NOMOREOBJECTS);
  // child still held the released pointer from the earlier call, so this shows that running out of
  // children clears the output.
  EXPECT_EQ(child, nullptr);
  data->Release();
  // The nested Pair belongs to its parent and is not counted as a top-level object, so the
  // enumeration ends after one.
  EXPECT_EQ(objects->GetNextDataObject(&data), DXFILEERR_NOMOREOBJECTS);
  objects->Release();
}

TEST_F(DxFileParseTest, BinaryEncodingReadsSignedAndStringMembersAlike) {
  const std::vector<uint8_t> binary = xwriter::ToBinary(HolderText());
  // The file header alone is 16 bytes, so a larger result means the conversion produced a body.
  ASSERT_GT(binary.size(), 16u);
  const std::vector<Dumped> fromText = Parse(HolderText());
  const std::vector<Dumped> fromBinary = Parse(binary);
  ASSERT_EQ(fromText.size(), 1u);
  ASSERT_EQ(fromBinary.size(), 1u);
  // The STRING member's pointer differs; everything before it is the same.
  EXPECT_EQ(std::vector<uint8_t>(fromBinary[0].data.begin(), fromBinary[0].data.begin() + 25),
            std::vector<uint8_t>(fromText[0].data.begin(), fromText[0].data.begin() + 25));
  // Only the first 25 bytes are compared above, which covers n, the pairs, d and c. The children
  // are compared whole, since Pair has no STRING member and so holds no address.
  EXPECT_EQ(fromBinary[0].children, fromText[0].children);
}

// A caller first asks with a null buffer, gets the size including the terminator, then calls again
// with a buffer of that size. The length is input and output at once, so it has to be set again
// before each call.
TEST_F(DxFileParseTest, NamesFollowTheLengthProtocol) {
  const std::string longest(255, 'q');
  IDirectXFileEnumObject* objects = nullptr;
  ASSERT_EQ(Open(std::string(kHeader) + "Frame " + longest + " {}\n", &objects), DXFILE_OK);
  IDirectXFileData* frame = nullptr;
  ASSERT_EQ(objects->GetNextDataObject(&frame), DXFILE_OK);
  DWORD length = 0;
  ASSERT_EQ(frame->GetName(nullptr, &length), DXFILE_OK);
  EXPECT_EQ(length, 256u);  // the name fits a 256-byte buffer with its terminator
  char buffer[256];
  length = 255;
  // One byte short of 255 characters plus terminator: the call is refused and the name is not cut
  // to fit.
  EXPECT_EQ(frame->GetName(buffer, &length), DXFILEERR_BADVALUE);
  length = 256;
  ASSERT_EQ(frame->GetName(buffer, &length), DXFILE_OK);
  EXPECT_EQ(std::string(buffer), longest);
  EXPECT_EQ(frame->GetName(buffer, nullptr), DXFILEERR_BADVALUE);
  frame->Release();
  objects->Release();
}

TEST_F(DxFileParseTest, ChildrenComeInFileOrderAndReferencesResolve) {
  // Mixes real children with references by name and by GUID. The frame called later is defined
  // after outer, so its references point forward in the file, and one name matches nothing at all.
  const std::string text = std::string(kHeader) +
                           "Frame outer {\n"
                           "  Frame inner { }\n"
                           "  { later }\n"
                           "  FrameTransformMatrix { 1.0,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }\n"
                           "  { missing }\n"
                           "  { <01234567-89AB-CDEF-0123-456789ABCDEF> }\n"
                           "}\n"
                           "Frame later { <01234567-89AB-CDEF-0123-456789ABCDEF> }\n";
  IDirectXFileEnumObject* objects = nullptr;
  ASSERT_EQ(Open(text, &objects), DXFILE_OK);
  IDirectXFileData* outer = nullptr;
  ASSERT_EQ(objects->GetNextDataObject(&outer), DXFILE_OK);

  // What one child should look like. The resolve field is consulted just for references, so its 0
  // in the other rows has no effect.
  struct Expected {
    bool reference;
    const char* name;
    HRESULT resolve;
  };
  // The rows follow the order in the text. A reference by name reports that name, while a
  // reference by GUID reports an empty one even though its target is named. The missing name does
  // not stop the file from opening; it fails when resolved.
  const Expected expected[] = {{false, "inner", 0},
                               {true, "later", DXFILE_OK},
                               {false, "", 0},
                               {true, "missing", DXFILEERR_NOTFOUND},
                               {true, "", DXFILE_OK}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    IDirectXFileObject* child = nullptr;
    ASSERT_EQ(outer->GetNextObject(&child), DXFILE_OK);
    char name[16] = "";
    DWORD length = sizeof name;
    ASSERT_EQ(child->GetName(name, &length), DXFILE_OK);
    EXPECT_STREQ(name, e.name);
    IDirectXFileDataReference* reference = nullptr;
    const HRESULT asked =
        child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&reference));
    EXPECT_EQ(asked == S_OK, e.reference);
    // Stays null when the child is a nested data object, because the query above failed and left
    // nothing to resolve or release.
    if (reference) {
      IDirectXFileData* target = nullptr;
      EXPECT_EQ(reference->Resolve(&target), e.resolve);
      if (target) {
        // Both references point at the frame defined after them.
        const GUID* type = nullptr;
        ASSERT_EQ(target->GetType(&type), DXFILE_OK);
        EXPECT_EQ(*type, TID_D3DRMFrame);
        char targetName[16] = "";
        length = sizeof targetName;
        ASSERT_EQ(target->GetName(targetName, &length), DXFILE_OK);
        EXPECT_STREQ(targetName, "later");
        target->Release();
      } else {
        // No target came back, which is right only for a row that expects a failure.
        EXPECT_NE(e.resolve, DXFILE_OK);
      }
      reference->Release();
    }
    child->Release();
  }
  IDirectXFileObject* none = nullptr;
  EXPECT_EQ(outer->GetNextObject(&none), DXFILEERR_NOMOREOBJECTS);
  outer->Release();
  objects->Release();
}

// Each row breaks one thing, so its result names the check that refused it. The header rows are
// cut down to the header itself, and the others use a good header so that parsing gets as far as
// the fault.
TEST_F(DxFileParseTest, MalformedFilesFailCleanly) {
  const std::string h = kHeader;
  struct Case {
    const char* what;
    std::string text;
    HRESULT result;
  };
  // Some limits by number: 70000 is above a WORD's 65535, 1e39 is above a float's roughly 3.4e38,
  // and 4000000000 fits a DWORD but is refused as an element count. The 256-byte name is one
  // longer than the longest name accepted in NamesFollowTheLengthProtocol. A face that claims 3
  // indices and gives 2 is a parse error, not a size error.
  const Case cases[] = {
      {"empty", "", DXFILEERR_BADFILETYPE},
      {"no magic", "xif 0303txt 0032\n", DXFILEERR_BADFILETYPE},
      {"old version", "xof 0301txt 0032\n", DXFILEERR_BADFILEVERSION},
      {"text compressed", "xof 0303tzip0032\n", DXFILEERR_BADFILECOMPRESSIONTYPE},
      {"binary compressed", "xof 0303bzip0032\n", DXFILEERR_BADFILECOMPRESSIONTYPE},
      {"float size", "xof 0303txt 0016\n", DXFILEERR_BADFILEFLOATSIZE},
      {"unknown template", h + "Unheard { 1; }\n", DXFILEERR_NOTEMPLATE},
      {"unclosed object", h + "Frame a {\n", DXFILEERR_PARSEERROR},
      {"member missing", h + "Header { 1; 2; }\n", DXFILEERR_PARSEERROR},
      {"WORD out of range", h + "Header { 70000; 1; 2; }\n", DXFILEERR_BADVALUE},
      {"beyond the float range", h + "Vector { 1e39; 0.0; 0.0; }\n", DXFILEERR_BADVALUE},
      {"float for a DWORD", h + "Header { 1; 2; 3.5; }\n", DXFILEERR_PARSEERROR},
      {"separator missing", h + "Vector { 1.0 2.0; 3.0; }\n", DXFILEERR_PARSEERROR},
      {"array short", h + "MeshFace { 3; 0,1; }\n", DXFILEERR_PARSEERROR},
      {"array huge", h + "MeshFace { 4000000000; 1; }\n", DXFILEERR_BADARRAYSIZE},
      {"child of a closed template", h + "Vector { 1;2;3; Frame { } }\n", DXFILEERR_BADOBJECT},
      {"child outside the restriction", h + "AnimationSet { Frame { } }\n", DXFILEERR_BADOBJECT},
      {"string unterminated", h + "TextureFilename { \"abc; }\n", DXFILEERR_PARSEERROR},
      {"name of 256 bytes", h + "Frame " + std::string(256, 'n') + " { }\n", DXFILEERR_PARSEERROR},
      {"reference at the top", h + "{ a }\n", DXFILEERR_PARSEERROR},
      {"empty reference", h + "Frame { { } }\n", DXFILEERR_PARSEERROR},
      {"bad GUID", h + "Frame { <0123> }\n", DXFILEERR_PARSEERROR},
      {"member of unknown type",
       h + "template T { <01234567-89AB-CDEF-0123-456789ABCDEF> Nope n; }\n", DXFILEERR_NOTEMPLATE},
      {"size of unknown member",
       h + "template T { <01234567-89AB-CDEF-0123-456789ABCDEF> array DWORD v[count]; }\n",
       DXFILEERR_BADARRAYSIZE},
      {"template without GUID", h + "template T { DWORD a; }\n", DXFILEERR_PARSEERROR},
      {"stray byte", h + "Frame { } @\n", DXFILEERR_PARSEERROR},
  };
  for (const Case& c : cases) EXPECT_EQ(Open(c.text), c.result) << c.what;

  // Deep nesting is refused, not recursed into without end.
  std::string deep = h;
  // The braces are balanced and a Frame may hold a Frame, so the 200 levels are the one thing left
  // to refuse.
  for (int i = 0; i < 200; ++i) deep += "Frame {\n";
  for (int i = 0; i < 200; ++i) deep += "}\n";
  EXPECT_EQ(Open(deep), DXFILEERR_PARSEERROR);
}

// Registration is all or nothing. Both refused inputs begin with a complete, valid Pair template,
// and the check is that even this good part does not stay registered.
TEST_F(DxFileParseTest, RegisteringDataOrBrokenTemplatesAddsNothing) {
  const std::string pair =
      std::string(kHeader) +
      "template Pair { <11111111-2222-3333-4444-555555555555> WORD a; WORD b; }\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case refused[] = {
      {"with a data object", pair + "Pair { 1; 2; }\n"},
      {"cut short", pair + "template Other { <11111111-2222-3333-4444-555555555557> WORD a;"},
  };
  for (const Case& c : refused) {
    // A copy is needed because the table row is const and RegisterTemplates is given a writable
    // pointer.
    std::string bytes = c.text;
    EXPECT_TRUE(
        FAILED(component_->RegisterTemplates(bytes.data(), static_cast<DWORD>(bytes.size()))))
        << c.what;
    // If Pair had been kept from the refused input, this would open. NOTEMPLATE shows the
    // component is unchanged.
    EXPECT_EQ(Open(std::string(kHeader) + "Pair { 1; 2; }\n"), DXFILEERR_NOTEMPLATE) << c.what;
  }
  // The accepted registration has to come last: once Pair is known to the component, the
  // NOTEMPLATE checks above could no longer hold. It also shows that the shared text was good by
  // itself.
  std::string bytes = pair;
  ASSERT_EQ(component_->RegisterTemplates(bytes.data(), static_cast<DWORD>(bytes.size())),
            DXFILE_OK);
  EXPECT_EQ(Open(std::string(kHeader) + "Pair { 1; 2; }\n"), DXFILE_OK);
}

}  // namespace
}  // namespace dxfiletest
