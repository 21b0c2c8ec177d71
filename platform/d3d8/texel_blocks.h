// Texel blocks: each texel of a 32-bit texture laid out with the texels to its right, below it and
// below and to its right, so that the four texels a filtered pixel reads are one 16-byte load.
// Block y * (pitch / 4) + x holds the texel at (x, y), for every texel: for each channel in turn
// its four bytes, the texel, the one below, the one to the right, the one below that (each 16-bit
// word a texel above the one below it, left then right). Past the last column and row the
// neighbours are the first column's and row's, as a wrapped axis addresses them (a clamped axis
// reads them only at weight 0: its pairs start before them, or its last row's block is weighed
// to the last row alone).
//
// A texture's owner counts the changes of the texels draws read: even while they stand, odd
// while a lock is held (they may change under a draw). The blocks are made from the texels as a
// draw reads them, only once the turned steps have drawn as many pixels from the texels as they
// stand as the texture has texels (so that a texture that changes more often than it is drawn
// costs nothing), and made again whenever the count has moved.
#pragma once

#include <cstdint>
#include <memory>

namespace d3d8raster {

struct Texture;

class TexelBlocks {
 public:
  // changes: the owner's count, which outlives this.
  explicit TexelBlocks(const uint64_t* changes) : changes_(changes) {}
  TexelBlocks(const TexelBlocks&) = delete;
  TexelBlocks& operator=(const TexelBlocks&) = delete;
  // The count to follow, where it is made after this.
  void Follow(const uint64_t* changes) { changes_ = changes; }

  // The blocks of t (the texels the owner counts the changes of), made or made again if due;
  // nullptr (draw from the texels) where they are not: `pixels` more are about to be drawn.
  const uint8_t* For(const Texture& t, int64_t pixels);

  // The most texels (whole rows of its pitch) a texture with blocks has: 1 MB of blocks.
  static constexpr int64_t kMostTexels = int64_t{256} * 256;
  // How many times blocks were made (for tests).
  uint64_t Made() const { return made_; }

 private:
  struct alignas(16) Block {
    uint8_t bytes[16];
  };
  void Make(const Texture& t);

  const uint64_t* changes_;
  uint64_t seen_ = 1;   // the count the pixels below were drawn at (odd: none yet)
  int64_t drawn_ = 0;   // pixels drawn from the texels at seen_ without blocks
  bool ready_ = false;  // blocks of the texels at seen_
  uint64_t made_ = 0;
  const uint8_t* bits_ = nullptr;  // what the blocks were made from
  int pitch_ = 0, width_ = 0, height_ = 0;
  std::unique_ptr<Block[]> blocks_;
  size_t capacity_ = 0;
};

}  // namespace d3d8raster
