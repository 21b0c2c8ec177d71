// Direct3D format sizes and names, result-code texts and the capability report.
#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"

namespace {

// One row per known format. A bytes value of 0 marks formats that are listed for their name but
// have no whole byte count per pixel here, such as the block-compressed DXT family, the packed YUV
// pairs and the vertex and index buffer formats.
struct FormatEntry {
  D3DFORMAT format;
  uint32_t bytes;
  const char* name;
};

// clang-format off
const FormatEntry kFormats[] = {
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
    {D3DFMT_DXT2, 0, "DXT2"},
    {D3DFMT_DXT3, 0, "DXT3"},
    {D3DFMT_DXT4, 0, "DXT4"},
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
};
// clang-format on

const FormatEntry* FindFormat(D3DFORMAT format) {
  // Linear search on the exact enumerator; a format without a row gives null, which both callers
  // turn into a fallback value.
  for (const FormatEntry& e : kFormats)
    if (e.format == format) return &e;
  return nullptr;
}

struct ErrorEntry {
  uint32_t code;
  const char* text;
};

// clang-format off
const ErrorEntry kErrors[] = {
    {0x00000000u, "エラーは発生していない。"},
    {0x80004005u, "Direct3D サブシステム内で原因不明のエラーが発生した。"},
    {0x8007000Eu, "Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。"},
    {0x80070057u, "無効なパラメータが戻ってくる関数に渡された。"},
    {0x8876017Cu, "Direct3D が処理を行うのに十分なディスプレイ メモリがない。"},
    {0x88760818u, "テクスチャ サーフェスのピクセル フォーマットが有効でない。"},
    {0x88760819u, "カラー値に対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {0x8876081Au, "カラー値に対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {0x8876081Bu, "アルファ チャネルに対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {0x8876081Cu, "アルファ チャネルに対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {0x8876081Du, "デバイスがサポートしている以上のテクスチャ フィルタリング処理を、アプリケーションが要求している。"},
    {0x8876081Eu, "現在のテクスチャ フィルタは一緒に使用できない。"},
    {0x8876081Fu, "デバイスが指定されたテクスチャ係数値をサポートしていない。"},
    {0x88760821u, "現在設定されているレンダリング ステートは一緒に使用できない。"},
    {0x88760822u, "デバイスが指定されたテクスチャ フィルタをサポートしていない。"},
    {0x88760826u, "現在のテクスチャは同時に使用できない。一般にマルチテクスチャ デバイスにおいて、同時に有効にされたパレット化テクスチャで同じパレットを共有する必要がある場合に発生する。"},
    {0x88760827u, "内部ドライバ エラー。"},
    {0x88760866u, "要求された項目が見つからなかった。"},
    {0x88760867u, "指定されたバッファ サイズに保持できる以上のデータが存在する。"},
    {0x88760868u, "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
    {0x88760869u, "デバイスはリセットできない。"},
    {0x8876086Au, "このデバイスは、照会されたテクニックをサポートしていない。"},
    {0x8876086Bu, "要求されたデバイスの種類が有効でない。"},
    {0x8876086Cu, "メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値が設定されている場合など。"},
    {0x88760B54u, "インデックス バッファを変更できない。 "},
    {0x88760B55u, "メッシュが無効である。 "},
    {0x88760B56u, "最適化テクニックとして属性のソート (D3DXMESHOPT_ATTRSORT) はサポートされていない。 "},
    {0x88760B57u, "スキニングはサポートされていない。 "},
    {0x88760B58u, "指定された影響が多すぎる。 "},
    {0x88760B59u, "データが無効である。"},
};
// clang-format on

const char* Support(uint32_t on) { return on ? "Support" : "Not Support"; }

}  // namespace

// Returns 0 both for a format without a row and for a listed one with no per-pixel size, so a
// caller that multiplies by the result has to handle 0 first. For D3DFMT_R5G6B5 the result is 2,
// which makes a row of 640 pixels 1280 bytes before any pitch padding.
uint32_t VornGraphics::GetFormatBytes(D3DFORMAT format) {
  const FormatEntry* e = FindFormat(format);
  return e ? e->bytes : 0;
}

// The text lives in one static buffer that the next call overwrites. Two calls within one log
// statement would therefore print the same name twice; copy the first result if both are needed.
// The longest name in the table has 13 characters, well within the 32 bytes.
const char* VornGraphics::GetFormatName(D3DFORMAT format) {
  static char buffer[32];
  const FormatEntry* e = FindFormat(format);
  std::snprintf(buffer, sizeof(buffer), "%s", e ? e->name : "UnKnwon");
  return buffer;
}

// Like GetFormatName, this returns a static buffer of its own that holds the text until the next
// call. The fallback text is set first and stays when no row matches; a zero result finds the
// first row, which says that no error occurred.
const char* VornGraphics::GetErrorString(HRESULT result) {
  static char buffer[512];
  const char* text = "未知のエラー。";
  // The table stores codes as unsigned while HRESULT is signed and negative on failure, hence the
  // cast before comparing. The loop runs on after a match, so if a code were entered twice the
  // later row would win.
  for (const ErrorEntry& e : kErrors)
    if (e.code == static_cast<uint32_t>(result)) text = e.text;
  std::snprintf(buffer, sizeof(buffer), "%s", text);
  return buffer;
}

// Prints the stored caps and does not ask the device itself, so CopyCaps has to run first;
// Initialize calls this just after copying the created device's caps.
void VornGraphics::LogCapabilities() {
  const vorn_graphics::Caps& k = vorn_graphics::S().caps;
  VornApp::Log("\n    □ ハードウェア性能の列挙\n");
  VornApp::Log("       ハードウェアラスタライズ            [%s]\n", Support(k.hwRasterization));
  VornApp::Log("       ハードウェアＴｎＬ                  [%s]\n", Support(k.hwTnL));
  VornApp::Log("       ピュアデバイス                      [%s]\n", Support(k.pureDevice));
  VornApp::Log("       Ｗバッファ                          [%s]\n", Support(k.wBuffer));
  VornApp::Log("       異方性フィルタリング                [%s]\n", Support(k.anisotropy));
  VornApp::Log("       最大テクスチャサイズ                [%ux%u]\n", k.maxTextureWidth,
               k.maxTextureHeight);
  VornApp::Log("       ブレンディングステージの最大数      [%u]\n", k.maxTextureBlendStages);
  VornApp::Log("       ブレンディングテクスチャの最大数    [%u]\n", k.maxSimultaneousTextures);
  VornApp::Log("       最大ポリゴン数                      [%u]\n", k.maxPrimitiveCount);
  VornApp::Log("       最大頂点インデックス数              [%u]\n", k.maxVertexIndex);
  VornApp::Log("       最大ポイントサイズ                  [%.3lf]\n",
               static_cast<double>(k.maxPointSize));
  VornApp::Log("       最大ハードウェアライト数            [%u]\n", k.maxActiveLights);
  // A version word carries the major number in bits 8-15 and the minor in bits 0-7, under a tag in
  // the upper half. The masks drop the tag: 0xFFFF0101 prints as 1.1.
  VornApp::Log("       ピクセルシェーダーのバージョン      [%u.%u]\n",
               (k.pixelShaderVersion >> 8) & 0xFFu, k.pixelShaderVersion & 0xFFu);
  // Same layout with a different tag in the upper half, so 0xFFFE0101 also prints as 1.1.
  VornApp::Log("       頂点シェーダーのバージョン          [%u.%u]\n",
               (k.vertexShaderVersion >> 8) & 0xFFu, k.vertexShaderVersion & 0xFFu);
  VornApp::Log("       定数レジスタの個数                  [%u]\n", k.maxVertexShaderConst);
  VornApp::Log("       行列パレットの最大数                [%u]\n", k.maxVertexBlendMatrixIndex);
  VornApp::Log("       ブレンドオペレーション              [%s]\n", Support(k.blendOp));
  VornApp::Log("\n    □ テクスチャ情報\n");
  // This flag and the next are already inverted by CopyCaps: Direct3D reports a restriction to
  // powers of two or to squares, and the stored value is 1 when that restriction is absent.
  VornApp::Log("       ２のべき乗以外のサイズ              [%s]\n", Support(k.nonPow2));
  VornApp::Log("       正方形以外のサイズ                  [%s]\n", Support(k.nonSquare));
  VornApp::Log("       ミップマップ化テクスチャ            [%s]\n", Support(k.mipmap));
  VornApp::Log("       キューブテクスチャ                  [%s]\n", Support(k.cubeMap));
  VornApp::Log("       ボリュームテクスチャ                [%s]\n", Support(k.volumeMap));
}
