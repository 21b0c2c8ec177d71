// Showing what GDI drew into a window on the display. The window's renderer is shared with
// whatever presents into the window later (the Direct3D device picks up an existing renderer),
// so it is created when missing and never destroyed here; only the picture's texture is ours.
#include <SDL.h>

#include <cstdint>

#include "platform/win32/gdi_objects.h"
#include "platform/win32/window_internal.h"

namespace platform::gdi {

void ShowCanvas(HWND hwnd, const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0) return;
  SDL_Window* window = platform::SdlWindowOf(hwnd);
  if (!window) return;
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STATIC, canvas.width, canvas.height);
  if (!texture) return;
  SDL_UpdateTexture(texture, nullptr, canvas.pixels.data(), canvas.width * 4);
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) == 0 && outWidth > 0 &&
      outHeight > 0) {
    // The client area scaled to the display window with its aspect kept, as frames are shown.
    int w = outWidth;
    int h = static_cast<int>(static_cast<int64_t>(outWidth) * canvas.height / canvas.width);
    if (h > outHeight) {
      h = outHeight;
      w = static_cast<int>(static_cast<int64_t>(outHeight) * canvas.width / canvas.height);
    }
    const SDL_Rect dest{(outWidth - w) / 2, (outHeight - h) / 2, w, h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyTexture(texture);
}

}  // namespace platform::gdi
