// What the 2D batches of this folder share: the blend names of their creation lines, the ID
// and video-memory figures of their log lines, whole committed pages for their system-memory
// areas, and the draw of a bound vertex stream in a blend (Sub through the effect's pass).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vorn_sprite {

// Logs the blend's name ("Normal Blend / " ...); values above 7 log nothing.
void LogBlendName(uint32_t blend);
// The 32-bit ID the log lines show for an object.
uint32_t LogId(const void* object);
// The video memory in use, in megabytes.
double VideoMegabytes();
// Committed, zero-filled read-write pages for `bytes` (at least one page); null when they cannot
// be had. FreePages takes null.
void* AllocatePages(size_t bytes);
void FreePages(void* pages);
// Stores a clip rectangle of four i32 values (left, top, right, bottom) and sets the flag; null
// clears both.
void StoreClipRect(const int32_t* rect, uint32_t* on, int32_t stored[4]);
// Sets the blend and runs `draw`: blend 3 (Sub) as the effect's subtractive pass drawn with
// Add, every other blend with the device's blending type alone.
void DrawInBlend(uint32_t blend, const std::function<void()>& draw);

}  // namespace vorn_sprite
