// The shader assembler: encodings of valid vertex and pixel programs, refusal of invalid ones,
// and the buffer/file entry points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/d3dx8.h"

namespace {

// Assembles the text and returns the code as tokens, or an empty vector if it was refused. Callers
// that need the reason pass result. The tokens are copied out before the buffer is released, so
// nothing has to be freed by the caller.
std::vector<DWORD> Assemble(const std::string& text, HRESULT* result = nullptr) {
  LPD3DXBUFFER code = nullptr;
  const HRESULT hr =
      D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code, nullptr);
  if (result) *result = hr;
  std::vector<DWORD> tokens;
  if (SUCCEEDED(hr) && code) {
    const auto* t = static_cast<const DWORD*>(code->GetBufferPointer());
    // The buffer size is in bytes, so it is divided to get the number of tokens.
    tokens.assign(t, t + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
  }
  return tokens;
}

// Operand tokens by hand.
DWORD Dst(DWORD type, DWORD num, DWORD mask = 0xF) {
  // A parameter token has its top bit set, the register type from bit 28, the write mask from bit
  // 16 and the register number at the bottom. The mask has one bit per component, x lowest: for
  // r1.xz it is 0x5, which gives 0x80050001. The default 0xF writes all four.
  return 0x80000000u | (type << 28) | num | (mask << 16);
}
// The swizzle has two bits per component, x lowest, each naming the component to read. 0xE4 is 3,
// 2, 1, 0 from the top, so every component reads itself. A short swizzle repeats its last letter:
// .zy becomes z, y, y, y and thus 0x56, and .w becomes 0xFF. mod is a modifier constant already
// shifted into place.
DWORD Src(DWORD type, DWORD num, DWORD swizzle = 0xE4, DWORD mod = 0) {
  return 0x80000000u | (type << 28) | num | (swizzle << 16) | mod;
}
// Set in a constant's source token when the index is relative to a0.x; the number field then holds
// the offset alone, such as 26 for c[a0.x + 26].
constexpr DWORD kRel = 1u << 13;

// A program and the complete token stream it must give, from version to end token.
struct Valid {
  const char* text;
  std::vector<DWORD> tokens;
};

// Compares whole streams, so a missing, extra or misplaced token fails as surely as a wrong one. A
// stream is a version token, then for each instruction its opcode, destination and sources, then
// 0xFFFF as the end. The high word of the version is 0xFFFE for vertex and 0xFFFF for pixel
// programs, and the low word holds the version, 0x0101 for 1.1.
TEST(ShaderAssemblerTest, EncodesValidProgramsOfBothKinds) {
  // t stands for the r registers. The t registers of pixel programs are written out as
  // D3DSPR_TEXTURE below.
  const DWORD t = D3DSPR_TEMP, v = D3DSPR_INPUT, c = D3DSPR_CONST;
  // Some encodings are less direct. def is followed by the raw bits of its four floats, so 1.0
  // appears as 0x3F800000. A result shift is a signed four-bit power of two from bit 24: _x2 is 1,
  // _d2 is -1 and so 0xF. A leading + adds the co-issue flag to the opcode of the second
  // instruction of a pair, not to the first.
  const std::vector<Valid> cases = {
      {"vs.1.1\nmov oPos, v0\n", {0xFFFE0101, 1, Dst(D3DSPR_RASTOUT, 0), Src(v, 0), 0xFFFF}},
      {"vs.1.0\nnop\n", {0xFFFE0100, 0, 0xFFFF}},
      // Masks in either letter set, a short swizzle repeating its last, negation.
      {"vs.1.1\nadd r1.xz, -v3.zy, c5.w\n",
       {0xFFFE0101, 2, Dst(t, 1, 0x5), Src(v, 3, 0x56, D3DSPSM_NEG), Src(c, 5, 0xFF), 0xFFFF}},
      {"VS.1.1\nMOV oD0.rgba, c[11].rgba\n",
       {0xFFFE0101, 1, Dst(D3DSPR_ATTROUT, 0), Src(c, 11), 0xFFFF}},
      // Constant index forms: c[n], cn, c[a0.x + n] in either order, spaces anywhere.
      {"vs.1.1\nmov a0.x, r3.x\nm4x3 r4, v0, c[ a0.x+26 ]\nm3x3 r5, v1, c[26 + a0.x]\n",
       {0xFFFE0101, 1, Dst(D3DSPR_ADDR, 0, 1), Src(t, 3, 0x00), 21, Dst(t, 4, 0x7), Src(v, 0),
        Src(c, 26 | kRel), 23, Dst(t, 5, 0x7), Src(v, 1), Src(c, 26 | kRel), 0xFFFF}},
      {"vs.1.1\nm3x2 r10, r2, c16\nmov oFog.x, r10.y\nmov oPts, r0.x\nmov oT7.xy, v15\n",
       {0xFFFE0101, 24, Dst(t, 10, 0x3), Src(t, 2), Src(c, 16), 1, Dst(D3DSPR_RASTOUT, 1, 1),
        Src(t, 10, 0x55), 1, Dst(D3DSPR_RASTOUT, 2, 1), Src(t, 0, 0x00), 1,
        Dst(D3DSPR_TEXCRDOUT, 7, 0x3), Src(v, 15), 0xFFFF}},
      // The same constant twice is one constant; comments of both kinds, tabs, CRLF.
      {"vs.1.1 ; first\r\n// a comment line\r\n\tmad\tr0,\tr2,\tc[12].yyyw,\tc12 // end\r\n",
       {0xFFFE0101, 4, Dst(t, 0), Src(t, 2), Src(c, 12, 0xD5), Src(c, 12), 0xFFFF}},
      {"vs.1.1\ndef c95, 1.0, -0.5, 0, 765.01\n",
       {0xFFFE0101, 81, Dst(c, 95), 0x3F800000, 0xBF000000, 0x00000000, 0x443F40A4, 0xFFFF}},
      {"vs.1.1\nrcp r4.x, r1.w\nrsq r6.y, r6.xxxx\nfrc r0.xy, v0.x\nexpp r1, r0.z\n",
       {0xFFFE0101, 6, Dst(t, 4, 1), Src(t, 1, 0xFF), 7, Dst(t, 6, 2), Src(t, 6, 0x00), 19,
        Dst(t, 0, 3), Src(v, 0, 0x00), 78, Dst(t, 1), Src(t, 0, 0xAA), 0xFFFF}},
      // Pixel shaders: texture ops, modifiers, co-issue, cnd.
      {"ps.1.1\ntex t0\ntexbem t1, t0\nmul_x2_sat r0, t0, 1-v0\n",
       {0xFFFF0101, 66, Dst(D3DSPR_TEXTURE, 0), 67, Dst(D3DSPR_TEXTURE, 1), Src(D3DSPR_TEXTURE, 0),
        5, Dst(t, 0) | D3DSPDM_SATURATE | (1u << 24), Src(D3DSPR_TEXTURE, 0),
        Src(v, 0, 0xE4, D3DSPSM_COMP), 0xFFFF}},
      {"ps.1.1\ndef c0, 1, 1, 1, 1\nmov r0.rgb, -c0_bx2\n+mov_d2 r0.a, t1_bias.a\n",
       {0xFFFF0101, 81, Dst(c, 0), 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000, 1, Dst(t, 0, 7),
        Src(c, 0, 0xE4, D3DSPSM_SIGNNEG), 1 | D3DSI_COISSUE, Dst(t, 0, 8) | (0xFu << 24),
        Src(D3DSPR_TEXTURE, 1, 0xFF, D3DSPSM_BIAS), 0xFFFF}},
      {"ps.1.0\ncnd r1, r0.a, v0, v1\nlrp r0, c1, r1, c2\n",
       {0xFFFF0100, 80, Dst(t, 1), Src(t, 0, 0xFF), Src(v, 0), Src(v, 1), 18, Dst(t, 0), Src(c, 1),
        Src(t, 1), Src(c, 2), 0xFFFF}},
      {"ps.1.1\ntexcoord t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\n",
       {0xFFFF0101, 64, Dst(D3DSPR_TEXTURE, 0), 73, Dst(D3DSPR_TEXTURE, 1), Src(D3DSPR_TEXTURE, 0),
        73, Dst(D3DSPR_TEXTURE, 2), Src(D3DSPR_TEXTURE, 0), 76, Dst(D3DSPR_TEXTURE, 3),
        Src(D3DSPR_TEXTURE, 0), Src(c, 0), 0xFFFF}},
      {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0_bx2\ntexkill t3\n",
       {0xFFFF0101, 66, Dst(D3DSPR_TEXTURE, 0), 71, Dst(D3DSPR_TEXTURE, 1), Src(D3DSPR_TEXTURE, 0),
        72, Dst(D3DSPR_TEXTURE, 2), Src(D3DSPR_TEXTURE, 0, 0xE4, D3DSPSM_SIGN), 65,
        Dst(D3DSPR_TEXTURE, 3), 0xFFFF}},
      {"ps.1.1\ntex t0\ntexreg2ar t1, t0\ntexreg2gb t2, t1\ntexbeml t3, t2\n",
       {0xFFFF0101, 66, Dst(D3DSPR_TEXTURE, 0), 69, Dst(D3DSPR_TEXTURE, 1), Src(D3DSPR_TEXTURE, 0),
        70, Dst(D3DSPR_TEXTURE, 2), Src(D3DSPR_TEXTURE, 1), 68, Dst(D3DSPR_TEXTURE, 3),
        Src(D3DSPR_TEXTURE, 2), 0xFFFF}},
  };
  for (const Valid& k : cases) {
    HRESULT hr = E_FAIL;
    const std::vector<DWORD> tokens = Assemble(k.text, &hr);
    // The text goes into the message because it is the only thing that tells the cases apart.
    EXPECT_EQ(hr, D3D_OK) << k.text;
    EXPECT_EQ(tokens, k.tokens) << k.text;
  }
}

// Each program breaks a rule, and each must be refused in the same way: a failing result, no code,
// and an error text that mentions a line.
TEST(ShaderAssemblerTest, RefusesInvalidPrograms) {
  // Many cases sit just past a limit. A matrix of four rows at c93 would need c93 to c96, but c95
  // is the last constant. In the mad case, c1 and c[a0.x + 1] count as two registers although the
  // numbers match, whereas c[12] and c12 in the valid programs are one. The last program has nine
  // arithmetic instructions, one more than a ps.1.1 program may hold.
  const char* const cases[] = {
      "",                                       // no version
      "; only a comment\n",                     //
      "vs.2.0\nmov oPos, v0\n",                 // unknown version
      "mov oPos, v0\n",                         // instruction before the version
      "vs.1.1\nfoo r0, v0\n",                   // unknown opcode
      "vs.1.1\nlrp r0, v0, v1, v2\n",           // pixel-only instruction
      "vs.1.1\ntex t0\n",                       // pixel-only
      "ps.1.1\nm4x4 r0, v0, c0\n",              // vertex-only
      "vs.1.1\nmov r12, v0\n",                  // register out of range
      "vs.1.1\nmov r0, v16\n",                  //
      "vs.1.1\nmov r0, c96\n",                  //
      "vs.1.1\nmov r0, c[a0.x + 96]\n",         //
      "vs.1.1\nmov oT8, v0\n",                  //
      "vs.1.1\nmov oD2, v0\n",                  //
      "vs.1.1\nm4x4 r0, v0, c93\n",             // matrix runs past the file
      "ps.1.1\nmov r2, v0\n",                   //
      "ps.1.1\nmov r0, c8\n",                   //
      "vs.1.1\nadd r0, c1, c2\n",               // two constant registers
      "vs.1.1\nmad r0, c1, v0, c[a0.x + 1]\n",  //
      "vs.1.1\nadd r0, v1, v2\n",               // two input registers
      "vs.1.1\nadd a0.x, r0, r1\n",             // a0 written by other than mov
      "vs.1.1\nmov a0, r0.x\n",                 // a0 without .x
      "vs.1.1\nmov r0, a0\n",                   // a0 read directly
      "vs.1.1\nmov r0.yx, v0\n",                // bad masks
      "vs.1.1\nmov r0.xx, v0\n",                //
      "vs.1.1\nmov r0.xg, v0\n",                //
      "vs.1.1\nmov r0.q, v0\n",                 //
      "vs.1.1\nm4x3 r0.xy, v0, c0\n",           // matrix macro mask
      "vs.1.1\nm3x2 r0.xyz, v0, c0\n",          //
      "vs.1.1\nm4x4 r0, v0, c0.x\n",            // matrix operand swizzled
      "vs.1.1\nmov r0, v0.xyzwx\n",             // swizzle too long
      "vs.1.1\nrcp r0, r1\n",                   // scalar op without one component
      "vs.1.1\nmov v0, r0\n",                   // write to an input
      "vs.1.1\nmov c0, r0\n",                   // write to a constant
      "vs.1.1\nmov r0, oPos\n",                 // read of an output
      "vs.1.1\nmov oFog.y, r0\n",               // scalar output mask
      "vs.1.1\nmov r0, v0,\n",                  // empty operand
      "vs.1.1\nmov r0\n",                       // operand count
      "vs.1.1\nmad r0, r1, r2\n",               //
      "vs.1.1\nmov r0, c[a1.x]\n",              // bad relative address
      "vs.1.1\nmov r0, c[3\n",                  //
      "vs.1.1\nmov_sat r0, v0\n",               // pixel modifier in a vertex shader
      "vs.1.1\nmov r0, v0_bx2\n",               //
      "vs.1.1\n+mov r0, v0\n",                  //
      "vs.1.1\ndef c0, 1, 2, 3\n",              // def with three values
      "vs.1.1\ndef c0, 1, 2, 3, x\n",           //
      "vs.1.1\ndef r0, 1, 2, 3, 4\n",           //
      "ps.1.1\nmov r0, t0\ntex t0\n",           // texture op after arithmetic
      "ps.1.1\ntexbem t0, t1\n",                // texbem source not below
      "ps.1.1\ntex t0\ntex t0\n",               // t written twice
      "ps.1.1\ntex t0\ntexm3x2tex t1, t0\n",    // matrix without pad
      "ps.1.1\ntex t0\ntexm3x2pad t1, t0\n",    // sequence unfinished
      "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3tex t2, t0\n",
      "ps.1.1\ncnd r0, r1.a, v0, v1\n",             // cnd not on r0.a
      "ps.1.1\nmov r0.xy, v0\n",                    // pixel masks rgb, a, rgba only
      "ps.1.1\nmov r0, v0.g\n",                     // pixel selectors .a, .b only
      "ps.1.1\nmov r0.rgb, v0\n+mov r0.rgb, v1\n",  // co-issue halves
      "ps.1.1\n+mov r0.a, v1\n",                    //
      "ps.1.1\nmov_x2_x4 r0, v0\n",                 // two shifts
      "ps.1.1\nmov r0, 1-v0_bias\n",                // modifiers that do not combine
      "ps.1.1\nmov r0, c[a0.x]\n",                  // relative address in a pixel shader
      "ps.1.1\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\n"
      "mov r0, v0\nmov r0, v0\nmov r0, v0\n",  // nine arithmetic instructions
  };
  for (const char* text : cases) {
    // A made-up non-null pointer that is only compared: it must have been replaced by null when
    // the call returns.
    LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1);
    LPD3DXBUFFER errors = nullptr;
    const HRESULT hr =
        D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &code, &errors);
    EXPECT_TRUE(FAILED(hr)) << text;
    EXPECT_EQ(code, nullptr) << text;
    // Has to be an ASSERT, because the next check reads through the pointer.
    ASSERT_NE(errors, nullptr) << text;
    // The buffer is searched as a C string, so the message must end in a zero byte.
    EXPECT_NE(std::strstr(static_cast<const char*>(errors->GetBufferPointer()), "line "), nullptr);
    // Every refusal hands out a new error buffer, which belongs to the caller.
    errors->Release();
  }
}

// The limit of 128 applies to slots, not to instructions or tokens. A matrix macro is encoded as
// one instruction but takes a slot for each row.
TEST(ShaderAssemblerTest, CountsVertexInstructionSlots) {
  std::string text = "vs.1.1\n";
  for (int i = 0; i < 32; ++i) text += "m4x4 r0, v0, c0\n";
  // 32 macros of 4 slots fill all 128. Each is 4 tokens: opcode, destination and two sources. With
  // the version and end tokens that makes 130.
  EXPECT_EQ(Assemble(text).size(), 1u + 32u * 4u + 1u);
  text += "nop\n";  // slot 129
  // Starts as success, so the failure checked below must come from the assembler.
  HRESULT hr = D3D_OK;
  EXPECT_TRUE(Assemble(text, &hr).empty());
  EXPECT_TRUE(FAILED(hr));
}

// A shader text with tabs, separator lines and Shift-JIS comments, byte for byte.
const char kSceneShader[] =
    "vs.1.1\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; \x8D\xC0\x95\x57\x95\xCF\x8A\xB7\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "m4x4\toPos,\t\tv0,\t\t\tc[0]\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; \x92\xB8\x93\x5F\x83\x4A\x83\x89\x81\x5B\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "mul\toD0,\t\tv1,\t\t\tc[4]\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; \x83\x65\x83\x4E\x83\x58\x83\x60\x83\x83\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "mov\toT0,\t\tv2\t\t\t\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";

// The comment bytes above 0x7F must not upset the scan, whether char is signed or not. Separator
// lines, lines of tabs and trailing tabs must leave no tokens.
TEST(ShaderAssemblerTest, AssemblesTabbedTextWithShiftJisComments) {
  // Guards the literal itself: an editor that turns tabs into spaces or re-encodes the bytes would
  // change the length. The terminating zero is not counted.
  ASSERT_EQ(sizeof kSceneShader - 1, 563u);
  // 13 tokens: the version, 4 for m4x4, 4 for mul, 3 for mov, and the end. The file test below
  // relies on the same number.
  const std::vector<DWORD> expected = {0xFFFE0101,
                                       20,
                                       Dst(D3DSPR_RASTOUT, 0),
                                       Src(D3DSPR_INPUT, 0),
                                       Src(D3DSPR_CONST, 0),
                                       5,
                                       Dst(D3DSPR_ATTROUT, 0),
                                       Src(D3DSPR_INPUT, 1),
                                       Src(D3DSPR_CONST, 4),
                                       1,
                                       Dst(D3DSPR_TEXCRDOUT, 0),
                                       Src(D3DSPR_INPUT, 2),
                                       0xFFFF};
  EXPECT_EQ(Assemble(std::string(kSceneShader, sizeof kSceneShader - 1)), expected);
}

TEST(ShaderAssemblerTest, LengthBoundsTheTextAndNullsAreRefused) {
  // The first two lines are 7 and 13 characters long with their newlines, so a length of 20 ends
  // just before foo, which is no opcode.
  const char text[] = "vs.1.1\nmov oPos, v0\nfoo";
  LPD3DXBUFFER code = nullptr;
  // The length stops before the bad last line.
  ASSERT_EQ(D3DXAssembleShader(text, 20, 0, nullptr, &code, nullptr), D3D_OK);
  // Version, opcode, destination, source and end.
  EXPECT_EQ(code->GetBufferSize(), 5u * sizeof(DWORD));
  // The count of 0 shows that the assembler kept no reference to the code it returned.
  EXPECT_EQ(code->Release(), 0u);
  // With the full length the last line is seen and refused, even though no newline ends it.
  EXPECT_TRUE(FAILED(D3DXAssembleShader(text, sizeof text - 1, 0, nullptr, &code, nullptr)));
  // A missing text or a missing place for the code is a caller's error with its own result, unlike
  // a bad program. The pointer for error messages may be null, as in every call of this test.
  EXPECT_EQ(D3DXAssembleShader(nullptr, 3, 0, nullptr, &code, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXAssembleShader(text, 20, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(ShaderAssemblerTest, FileVariantReadsBackslashPathsAndFailsOnMissingFiles) {
  // Must be a writable array, since mkdtemp replaces the X characters in place with the name it
  // chose.
  char folder[] = "/tmp/shader_asm_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/a.vsh";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // fputs stops at the first zero byte, so the shader text must not contain one.
  std::fputs(kSceneShader, f);
  std::fclose(f);
  // Names the same file with a backslash as the last separator. On a system where that is an
  // ordinary character, the open works only if the path is converted first.
  const std::string windows = std::string(folder) + "\\a.vsh";
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileA(windows.c_str(), 0, nullptr, &code, nullptr), D3D_OK);
  // The same 13 tokens as when the text is assembled from memory.
  EXPECT_EQ(code->GetBufferSize(), 13u * sizeof(DWORD));
  code->Release();
  const std::string missing = std::string(folder) + "/none.vsh";
  EXPECT_TRUE(FAILED(D3DXAssembleShaderFromFileA(missing.c_str(), 0, nullptr, &code, nullptr)));
  // code still held the address of the released buffer, so null here shows that the failing call
  // cleared it.
  EXPECT_EQ(code, nullptr);
  // The file goes first, because rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
}

// Pins the reference counting: a new buffer has one reference, AddRef and Release return the new
// count, and the Release that returns 0 ends the buffer's life.
TEST(ShaderAssemblerTest, BufferKeepsItsBytesUntilTheLastRelease) {
  LPD3DXBUFFER b = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(16, &b), D3D_OK);
  EXPECT_EQ(b->GetBufferSize(), 16u);
  const auto* bytes = static_cast<const unsigned char*>(b->GetBufferPointer());
  // A new buffer must be zero-filled. The bytes are read here because the pointer must not be used
  // once the last reference is gone.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
