// Pictures into a window's display. Where OpenGL is only emulated on the processor the picture
// is written straight into an image the X server shares with the process (else into the
// window's own buffer), scaled and letterboxed here; elsewhere an SDL renderer scales it. Both
// sample the picture the same way, so a pixel reaches the screen the same on either path.
#include <SDL.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/window_picture.h"
#include "platform/win32/window_system.h"

namespace platform::win {

PictureRect FitPicture(int width, int height, int outWidth, int outHeight) {
  PictureRect r;
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return r;
  r.w = outWidth;
  r.h = static_cast<int>(static_cast<int64_t>(outWidth) * height / width);
  if (r.h > outHeight) {
    r.h = outHeight;
    r.w = static_cast<int>(static_cast<int64_t>(outHeight) * width / height);
  }
  r.x = (outWidth - r.w) / 2;
  r.y = (outHeight - r.h) / 2;
  return r;
}

int SourceOf(int d, int src, int dst) {
  return static_cast<int>((static_cast<int64_t>(2 * d + 1) * src) /
                          (2 * static_cast<int64_t>(dst)));
}

namespace {

// Destination pixels [x, w) of one row, one at a time.
void StretchRowRest(const uint32_t* src, const int* column, int x, int w, uint32_t* out) {
  for (; x + 4 <= w; x += 4) {
    out[x] = src[column[x]];
    out[x + 1] = src[column[x + 1]];
    out[x + 2] = src[column[x + 2]];
    out[x + 3] = src[column[x + 3]];
  }
  for (; x < w; ++x) out[x] = src[column[x]];
}

// The planned blocks of eight destination pixels of one row: one load and one lane shuffle make
// each block. Plain stores: the display server reads the image after every picture, and stores
// past the caches took twice as long (a 1024x768 picture about 260 against 130 us).
__attribute__((target("avx2"))) void StretchRowBlocks(const uint32_t* src,
                                                      const StretchColumns& plan, uint32_t* out) {
  const int blocks = static_cast<int>(plan.blockBase.size());
  const int32_t* base = plan.blockBase.data();
  const int32_t* lanes = plan.blockLanes.data();
  for (int i = 0; i < blocks; ++i)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * i),
                        _mm256_permutevar8x32_epi32(
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + base[i])),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 8 * i))));
}

// The plan for `w` destination columns from `width` source columns. Blocks are planned from the
// left for as long as each one's sources lie within eight source pixels that the row has (a
// stretch up); the rest of the row goes pixel by pixel.
void PlanColumns(int width, int w, bool blocks, StretchColumns* plan) {
  plan->source.resize(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) plan->source[x] = SourceOf(x, width, w);
  plan->sourceWidth = width;
  plan->blockBase.clear();
  plan->blockLanes.clear();
  if (!blocks) return;
  const int* column = plan->source.data();
  for (int x = 0; x + 8 <= w; x += 8) {
    const int base = column[x];
    if (column[x + 7] - base >= 8 || base + 8 > width) break;
    plan->blockBase.push_back(base);
    for (int k = 0; k < 8; ++k) plan->blockLanes.push_back(column[x + k] - base);
  }
}

}  // namespace

void StretchPicture(const uint32_t* pixels, int width, int height, int pitch, uint8_t* dst,
                    int dstPitch, const PictureRect& rect, StretchColumns* columns) {
  if (rect.w <= 0 || rect.h <= 0) return;
  uint8_t* first = dst + static_cast<ptrdiff_t>(rect.y) * dstPitch + rect.x * 4;
  const size_t rowBytes = static_cast<size_t>(rect.w) * 4;
  if (rect.w == width && rect.h == height) {
    // The common case, one to one: whole rows, which memcpy moves with the widest loads the
    // processor has.
    for (int y = 0; y < height; ++y)
      std::memcpy(first + static_cast<ptrdiff_t>(y) * dstPitch,
                  pixels + static_cast<ptrdiff_t>(y) * pitch, rowBytes);
    return;
  }
  // Where eight destination pixels take their sources from eight neighbouring source pixels (a
  // stretch up), one load and one lane shuffle make all eight.
  static const bool shuffle = __builtin_cpu_supports("avx2");
  if (columns->source.size() != static_cast<size_t>(rect.w) || columns->sourceWidth != width)
    PlanColumns(width, rect.w, shuffle, columns);
  const int* column = columns->source.data();
  const int planned = 8 * static_cast<int>(columns->blockBase.size());
  int lastSource = -1;
  uint8_t* lastRow = nullptr;
  for (int y = 0; y < rect.h; ++y) {
    uint8_t* row = first + static_cast<ptrdiff_t>(y) * dstPitch;
    const int sy = SourceOf(y, height, rect.h);
    if (shuffle) {
      // A repeated row is stretched again from its source row, which is still in the cache.
      const uint32_t* src = pixels + static_cast<ptrdiff_t>(sy) * pitch;
      auto* out = reinterpret_cast<uint32_t*>(row);
      StretchRowBlocks(src, *columns, out);
      StretchRowRest(src, column, planned, rect.w, out);
    } else if (sy == lastSource) {
      std::memcpy(row, lastRow, rowBytes);
    } else {
      const uint32_t* src = pixels + static_cast<ptrdiff_t>(sy) * pitch;
      StretchRowRest(src, column, 0, rect.w, reinterpret_cast<uint32_t*>(row));
    }
    lastSource = sy;
    lastRow = row;
  }
}

namespace {

void FillBars(SDL_Surface* surface, const PictureRect& r) {
  const SDL_Rect bars[4] = {
      {0, 0, surface->w, r.y},
      {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
      {0, r.y, r.x, r.h},
      {r.x + r.w, r.y, surface->w - r.x - r.w, r.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0);
}

// Straight into the window's buffer. False when the window has none to give.
bool ShowOnSurface(WindowPicture& p, SDL_Window* window, const uint32_t* pixels, int width,
                   int height, int pitch) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;
  const PictureRect rect = FitPicture(width, height, surface->w, surface->h);
  const Uint32 format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  FillBars(surface, rect);
  if (direct) {
    StretchPicture(pixels, width, height, pitch, static_cast<uint8_t*>(surface->pixels),
                   surface->pitch, rect, &p.columns);
  } else {
    // A display of another depth: the stretched picture is converted on its way in.
    std::vector<uint32_t> stretched(static_cast<size_t>(rect.w) * rect.h);
    const PictureRect at{0, 0, rect.w, rect.h};
    StretchPicture(pixels, width, height, pitch, reinterpret_cast<uint8_t*>(stretched.data()),
                   rect.w * 4, at, &p.columns);
    auto* dst = static_cast<uint8_t*>(surface->pixels) +
                static_cast<ptrdiff_t>(rect.y) * surface->pitch +
                rect.x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, stretched.data(), rect.w * 4, format,
                      dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurface(window) == 0;
}

// Into an image shared with the X server. False when the display cannot give one; the bars
// around the picture are cleared once, when the image is made, and never written again.
bool ShowShared(WindowPicture& p, SDL_Window* window, const uint32_t* pixels, int width, int height,
                int pitch) {
  int outWidth = 0, outHeight = 0;
  SDL_GetWindowSizeInPixels(window, &outWidth, &outHeight);
  int w = 0, h = 0, dstPitch = 0;
  uint8_t* dst = p.shared ? SharedImagePixels(p.shared, &w, &h, &dstPitch) : nullptr;
  if (!dst || w != outWidth || h != outHeight) {
    DropSharedImage(p.shared);
    p.shared = CreateSharedImage(window, outWidth, outHeight);
    if (!p.shared) return false;
    dst = SharedImagePixels(p.shared, &w, &h, &dstPitch);
    std::memset(dst, 0, static_cast<size_t>(dstPitch) * h);
  }
  const PictureRect rect = FitPicture(width, height, w, h);
  StretchPicture(pixels, width, height, pitch, dst, dstPitch, rect, &p.columns);
  return ShowSharedImage(p.shared);
}

void ShowWithRenderer(WindowPicture& p, SDL_Window* window, const uint32_t* pixels, int width,
                      int height, int pitch) {
  if (!p.renderer) {
    p.renderer = SDL_CreateRenderer(window, -1, 0);
    if (!p.renderer) p.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!p.renderer) return;
  }
  if (!p.texture || p.textureWidth != width || p.textureHeight != height) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    p.textureWidth = width;
    p.textureHeight = height;
    if (!p.texture) return;
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
  }
  SDL_UpdateTexture(p.texture, nullptr, pixels, pitch * 4);
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(p.renderer, &outWidth, &outHeight) != 0) return;
  const PictureRect r = FitPicture(width, height, outWidth, outHeight);
  if (r.w <= 0 || r.h <= 0) return;
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  SDL_RenderCopy(p.renderer, p.texture, nullptr, &dest);
  SDL_RenderPresent(p.renderer);
}

void ChoosePath(WindowPicture& p, SDL_Window* window) {
  // A renderer the user names through SDL's own setting is honoured.
  const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  p.path = !named && OpenGlIsEmulated(window) ? WindowPicture::Path::kShared
                                              : WindowPicture::Path::kRenderer;
}

}  // namespace

void PrepareWindowPicture(Window& w) {
  if (!w.sdl || w.picture) return;
  w.picture = new WindowPicture;
  ChoosePath(*w.picture, w.sdl);
  // The picture of a window that goes full screen fills its display: the image it is shown
  // from is made for that size while the program still starts (for its first window only).
  static bool prepared = false;
  SDL_Rect bounds{};
  if (!prepared && w.picture->path == WindowPicture::Path::kShared &&
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.sdl)), &bounds) == 0 &&
      bounds.w > 0 && bounds.h > 0) {
    prepared = true;
    PrepareSharedSegment(static_cast<size_t>(bounds.w) * 4 * bounds.h);
  }
}

void DropWindowPicture(Window& w) {
  WindowPicture* p = w.picture;
  w.picture = nullptr;
  if (!p) return;
  DropSharedImage(p->shared);
  if (p->texture) SDL_DestroyTexture(p->texture);
  if (p->renderer) SDL_DestroyRenderer(p->renderer);
  delete p;
}

}  // namespace platform::win

namespace platform {

void ShowWindowPicture(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch) {
  win::Window* w = win::FromHandle(hwnd);
  if (!w || !w->sdl || !pixels || width <= 0 || height <= 0 || pitch < width) return;
  win::DisplayFlush(*w);
  if (!w->picture) w->picture = new win::WindowPicture;
  win::WindowPicture& p = *w->picture;
  using Path = win::WindowPicture::Path;
  if (p.path == Path::kUnknown) win::ChoosePath(p, w->sdl);
  if (p.path == Path::kShared) {
    if (win::ShowShared(p, w->sdl, pixels, width, height, pitch)) return;
    win::DropSharedImage(p.shared);
    p.shared = nullptr;
    p.path = Path::kSurface;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (p.path == Path::kSurface) {
    if (win::ShowOnSurface(p, w->sdl, pixels, width, height, pitch)) return;
    p.path = Path::kRenderer;
  }
  win::ShowWithRenderer(p, w->sdl, pixels, width, height, pitch);
}

}  // namespace platform
