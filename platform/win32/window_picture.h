// How a window's picture reaches the display: the scaled, letterboxed geometry shared by the
// picture and the mouse, and the two ways of putting it on screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform::win {

// Where a picture of `width` x `height` stands in a display window of `outWidth` x `outHeight`:
// the largest size of the picture's aspect that fits, centred (black bars around it).
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect FitPicture(int width, int height, int outWidth, int outHeight);

// The source column (or row) that destination pixel `d` of a `dst`-long span shows when a
// `src`-long span is stretched over it point-sampled: the one under the pixel's centre.
int SourceOf(int d, int src, int dst);

// The point-sampling plan of one stretch across: each destination column's source column, and
// for the leading blocks of eight destination columns whose sources lie within eight source
// pixels, the first of those and each column's place among them. Made again when the widths
// change.
struct StretchColumns {
  std::vector<int> source;
  int sourceWidth = -1;
  std::vector<int32_t> blockBase;   // one per block
  std::vector<int32_t> blockLanes;  // eight per block
};

// Copies a picture point-sampled into `rect` of a 32-bit destination (x8r8g8b8 rows `dstPitch`
// bytes apart); rows that repeat a source row are copied from the row drawn before them.
void StretchPicture(const uint32_t* pixels, int width, int height, int pitch, uint8_t* dst,
                    int dstPitch, const PictureRect& rect, StretchColumns* columns);

// True where OpenGL would only be emulated on the processor: no GPU render node, the X server
// offers no direct rendering, or software rendering is forced. Drawing straight into the
// window's own buffer is then cheaper than a GL renderer.
bool OpenGlIsEmulated(SDL_Window* window);

// True unless the window's display has no window manager (none has announced itself there);
// true also where that cannot be told.
bool WindowManagerRuns(SDL_Window* window);

// An image shared with the X server that a window's picture is written into and shown from
// (MIT shared memory), sized `width` x `height`; null where the display offers none or its pixels
// are not 32-bit x8r8g8b8. Its pixels are handed out once the server has read the last picture
// shown from them; showing asks the server to read them and does not wait for it.
struct SharedImage;
// A zeroed segment of `bytes` made and faulted in on a thread of its own, for the next shared
// image made; nothing when one is made or being made already.
void PrepareSharedSegment(size_t bytes);
// The prepared segment (waited for while it is being made), attached and marked for removal,
// when it holds `bytes` and not twice as many; false otherwise. Either way the spare is gone.
bool TakeSharedSegment(size_t bytes, int* id, char** address);
SharedImage* CreateSharedImage(SDL_Window* window, int width, int height);
uint8_t* SharedImagePixels(SharedImage* image, int* width, int* height, int* pitch);
bool ShowSharedImage(SharedImage* image);
void DropSharedImage(SharedImage* image);

// A window's presentation state (kept in its record, dropped with its display window).
struct WindowPicture {
  enum class Path { kUnknown, kShared, kSurface, kRenderer };
  Path path = Path::kUnknown;
  SharedImage* shared = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  StretchColumns columns;  // the plan of the last stretch
};

}  // namespace platform::win
