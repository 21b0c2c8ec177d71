// "demo\\shaders\\": assembler sources for the engine's shader objects. "static.vsh" is a
// vs.1.1 program for the static mesh layout (position, normal, colour, texture coordinate;
// world x view x projection in c20-c23, as the generated programs read it); "modulate.psh" is a
// ps.1.1 program that modulates the stage-0 texture by the diffuse colour. Both carry tabs and
// Shift-JIS comments, as hand-written sources do.
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr char kVertexFile[] = "demo\\shaders\\static.vsh";
constexpr char kPixelFile[] = "demo\\shaders\\modulate.psh";

constexpr char kVertexText[] =
    "vs.1.1\r\n"
    "; 静的メッシュ: 座標変換と頂点カラー\r\n"
    "m4x4\toPos,\tv0,\tc[20]\t\t; ワールド×ビュー×射影\r\n"
    "mov\toD0,\tv6\t\t\t; 頂点カラー\r\n"
    "add\toT0.xy,\tv7.xy,\tc[1].xy\t// テクスチャ座標 + オフセット\r\n";

constexpr char kPixelText[] =
    "ps.1.1\r\n"
    "; テクスチャ×ディフューズ\r\n"
    "tex\tt0\r\n"
    "mul\tr0,\tt0,\tv0\r\n";

bool Assembles(const std::vector<uint8_t>& text) {
  LPD3DXBUFFER code = nullptr;
  if (FAILED(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code,
                                nullptr)))
    return false;
  code->Release();
  return true;
}

bool Generate(std::vector<DataFile>* files, std::string* error) {
  for (const auto& [name, text] : {std::pair{kVertexFile, kVertexText}, {kPixelFile, kPixelText}}) {
    DataFile file{name, std::vector<uint8_t>(text, text + std::strlen(text))};
    if (!Assembles(file.bytes)) {
      *error = std::string(name) + ": the source does not assemble";
      return false;
    }
    files->push_back(std::move(file));
  }
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  for (const char* name : {kVertexFile, kPixelFile}) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(JoinPath(folder, name), &bytes) || !Assembles(bytes))
      problems->push_back(std::string(name) + ": missing or does not assemble");
  }
}

}  // namespace

Module DemoShaderModule() { return {"demo shaders", Generate, Check}; }

}  // namespace mkdata
