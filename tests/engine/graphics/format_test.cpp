// Format sizes and names, and the texts of result codes.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/graphics.h"

namespace {

// The expected size is whole bytes per pixel. The packed video, DXT, vertex and index formats
// expect 0, as does a value outside the enumeration such as 12345, so a caller must not divide by
// the result unchecked. Names are compared character by character, and some differ from the
// enumerator: D3DFMT_P8 reads "INDEX".
TEST(FormatTest, SizesAndNames) {
  struct Case {
    D3DFORMAT format;
    uint32_t bytes;
    const char* name;
  } cases[] = {
      {D3DFMT_R8G8B8, 3, "R8G8B8"},
      {D3DFMT_A8R8G8B8, 4, "A8R8G8B8"},
      {D3DFMT_X8R8G8B8, 4, "X8R8G8B8"},
      {D3DFMT_R5G6B5, 2, "R5G6B5"},
      {D3DFMT_X1R5G5B5, 2, "X1R5G5B5"},
      {D3DFMT_A1R5G5B5, 2, "A1R5G5B5"},
      {D3DFMT_A4R4G4B4, 2, "A4R4G4B4"},
      {D3DFMT_R3G3B2, 1, "R3G3B2"},
      {D3DFMT_A8, 1, "A8"},
      {D3DFMT_A8R3G3B2, 2, "A8R3G3B2"},
      {D3DFMT_X4R4G4B4, 2, "X4R4G4B4"},
      {D3DFMT_A8P8, 2, "A8P8"},
      {D3DFMT_P8, 1, "INDEX"},
      {D3DFMT_L8, 1, "L8"},
      {D3DFMT_A8L8, 2, "A8L8"},
      {D3DFMT_A4L4, 1, "A4L4"},
      {D3DFMT_V8U8, 2, "V8U8"},
      {D3DFMT_L6V5U5, 2, "L6V5U5"},
      {D3DFMT_X8L8V8U8, 4, "X8L8V8U8"},
      {D3DFMT_Q8W8V8U8, 4, "Q8W8V8U8"},
      {D3DFMT_V16U16, 4, "V16U16"},
      {D3DFMT_W11V11U10, 4, "W11V11U10"},
      {D3DFMT_UYVY, 0, "UYVY"},
      {D3DFMT_YUY2, 0, "YUY2"},
      {D3DFMT_DXT1, 0, "DXT1"},
      {D3DFMT_DXT5, 0, "DXT5"},
      {D3DFMT_D16_LOCKABLE, 2, "D16LOCKENABLE"},
      {D3DFMT_D32, 4, "D32"},
      {D3DFMT_D15S1, 2, "D16S1"},
      {D3DFMT_D24S8, 4, "D24S8"},
      {D3DFMT_D24X8, 4, "D24X8"},
      {D3DFMT_D24X4S4, 4, "D24X4S4"},
      {D3DFMT_D16, 2, "D16"},
      {D3DFMT_VERTEXDATA, 0, "VERTEXDATA"},
      {D3DFMT_INDEX16, 0, "INDEX16"},
      {D3DFMT_INDEX32, 0, "INDEX32"},
      {D3DFMT_UNKNOWN, 0, "UnKnwon"},
      {static_cast<D3DFORMAT>(12345), 0, "UnKnwon"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VornGraphics::GetFormatBytes(c.format), c.bytes) << c.name;
    EXPECT_STREQ(VornGraphics::GetFormatName(c.format), c.name);
  }
  // One buffer, overwritten by the next call.
  const char* first = VornGraphics::GetFormatName(D3DFMT_R5G6B5);
  // The return value is dropped because only the side effect matters: this call rewrites the
  // buffer that first points to, so first now reads "A8" instead of "R5G6B5". A caller that needs
  // two names at once has to copy the first.
  VornGraphics::GetFormatName(D3DFMT_A8);
  EXPECT_STREQ(first, "A8");
}

// Zero is success. The last two codes have no text of their own and must fall through to the
// unknown-error text rather than to null or an empty string.
TEST(FormatTest, ErrorTexts) {
  struct Case {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "エラーは発生していない。"},
      {0x80004005u, "Direct3D サブシステム内で原因不明のエラーが発生した。"},
      {0x80070057u, "無効なパラメータが戻ってくる関数に渡された。"},
      {0x8876017Cu, "Direct3D が処理を行うのに十分なディスプレイ メモリがない。"},
      {0x88760826u,
       "現在のテクスチャは同時に使用できない。一般にマルチテクスチャ "
       "デバイスにおいて、同時に有効にされたパレット化テクスチャで同じパレットを共有する必要がある"
       "場合に発生する。"},
      {0x88760868u,
       "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
      {0x88760869u, "デバイスはリセットできない。"},
      {0x8876086Cu,
       "メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値が設定されている場"
       "合など。"},
      {0x88760B54u, "インデックス バッファを変更できない。 "},
      {0x88760B59u, "データが無効である。"},
      {0x88760820u, "未知のエラー。"},
      {1, "未知のエラー。"},
  };
  // The table holds the codes unsigned because values from 0x80000000 up do not fit a positive
  // HRESULT; the cast gives the signed form the function takes.
  for (const Case& c : cases)
    EXPECT_EQ(std::string(VornGraphics::GetErrorString(static_cast<HRESULT>(c.code))), c.text)
        << std::hex << c.code;
  // The form with a second argument accepts null there and gives the same text as code 0x88760868
  // in the table.
  EXPECT_STREQ(VornGraphics::GetErrorString(D3DERR_DEVICELOST, nullptr),
               "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。");
}

}  // namespace
