// Writes X files for test fixtures and the demo data: a textured box and a two-bone skinned
// arm with an animation set, in the text or the binary encoding, with float size 32 or 64,
// and with deliberate faults for the readers' failure paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xwriter {

// Faults a model can be written with. Those a reader must refuse: an object of a template no
// one defined, a key that declares one value more than it holds, the file cut in half, a name
// of 300 bytes. Those that still parse (what the data means is the loader's business): a
// reference to a frame the file lacks, faces of four indices, a face's material index equal
// to the material count, a vertex with four bone influences.
struct Faults {
  bool unknownTemplate = false;
  bool missingReference = false;  // the arm's first animation names "arm_missing"
  bool nValuesMismatch = false;   // the arm's first rotation key
  bool cutData = false;
  bool quadFaces = false;               // the box
  bool materialIndexOverCount = false;  // the box
  bool fourInfluences = false;          // the arm: two more bones on its first vertex
  bool longName = false;                // the box's mesh
};

enum class Encoding { kText, kBinary };

struct Options {
  Encoding encoding = Encoding::kText;
  bool doubles = false;  // float size 0064
  Faults faults;
};

// A box of 2 x 2 x 2 around the origin: 24 vertices (four a side, for their texture
// coordinates), 12 triangles, face normals, one material textured with "box.bmp".
std::vector<uint8_t> TexturedBox(const Options& options);

// An arm along +y: frames "arm_root" > "arm_upper" > "arm_lower" (2 units above), a mesh
// "arm_mesh" of 12 vertices in three rings skinned to the two bones (XSkinMeshHeader and two
// SkinWeights, the skinning templates written into the file), textured with "arm.bmp", and the
// animation set "arm_wave": rotation, scale and position keys on "arm_upper", matrix keys on
// "arm_lower".
std::vector<uint8_t> SkinnedArm(const Options& options);

// The same file in the binary encoding: the text's templates and objects token for token, the
// numbers of data objects in integer and float lists (doubles when the header says 0064).
// Empty when the text does not tokenize.
std::vector<uint8_t> ToBinary(const std::string& text);

// A picture for the models' textures: 64 x 64, 24-bit BMP, a checker in two colours.
std::vector<uint8_t> CheckerBmp(uint32_t colorA, uint32_t colorB);

}  // namespace xwriter
