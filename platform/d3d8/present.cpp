/*
 * Copies a picture into a streaming texture and draws it, scaled and centred, in an SDL window.
 * Window, renderer and texture are cached between calls to Show and checked against SDL each time,
 * because the renderer can vanish with its window.
 */
#include "present.h"

#include <SDL.h>

#include <algorithm>

#include "platform/win32/window_internal.h"

namespace d3d8dev {

Presenter::~Presenter() {
  // The renderer (and its textures) goes with its window; only touch it while it is still the
  // renderer of a live window.
  SDL_Window* window = hwnd_ ? platform::SdlWindowOf(hwnd_) : nullptr;
  if (window && window == window_ && SDL_GetRenderer(window) == renderer_) {
    if (texture_) SDL_DestroyTexture(texture_);
    if (ownRenderer_) SDL_DestroyRenderer(renderer_);
  }
}

// Drops the cached pointers without destroying anything; Show fills them in again.
void Presenter::Forget() {
  window_ = nullptr;
  renderer_ = nullptr;
  ownRenderer_ = false;
  texture_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
}

void Presenter::Show(HWND hwnd, const uint32_t* pixels, int width, int height) {
  SDL_Window* window = platform::SdlWindowOf(hwnd);
  if (!window || width <= 0 || height <= 0) return;
  if (window != window_ || SDL_GetRenderer(window) != renderer_ || !renderer_) {
    // A new window, or the old renderer went away with its window.
    if (window == window_ && renderer_ && SDL_GetRenderer(window) == renderer_ && texture_)
      SDL_DestroyTexture(texture_);
    Forget();
    hwnd_ = hwnd;
    window_ = window;
    renderer_ = SDL_GetRenderer(window);
    if (!renderer_) {
      renderer_ = SDL_CreateRenderer(window, -1, 0);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      // Marks a renderer made here. One found on the window is borrowed, and the destructor leaves
      // it alone.
      ownRenderer_ = renderer_ != nullptr;
    }
    if (!renderer_) return;
  }
  if (!texture_ || textureWidth_ != width || textureHeight_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    if (!texture_) return;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);

  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) != 0 || outWidth <= 0 ||
      outHeight <= 0)
    return;
  // Largest size of the picture's aspect that fits the window, centred.
  int w = outWidth;
  // A 640x480 picture in a 1920x1080 window first gives h = 1440, which is too tall; h becomes
  // 1080 and w 1440, leaving bars of 240 on each side.
  int h = static_cast<int>(static_cast<int64_t>(outWidth) * height / width);
  if (h > outHeight) {
    h = outHeight;
    w = static_cast<int>(static_cast<int64_t>(outHeight) * width / height);
  }
  const SDL_Rect dest{(outWidth - w) / 2, (outHeight - h) / 2, w, h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the bars, which the copy below doesn't cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace d3d8dev
