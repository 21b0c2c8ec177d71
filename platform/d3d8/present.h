// Shows presented pictures in a window's display: an SDL renderer with a streaming texture,
// the picture scaled to the window with its aspect kept (black bars around it).
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace d3d8dev {

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter();

  // pixels: width x height 0xAARRGGBB values, rows `width` apart. Does nothing for a window
  // without a display.
  void Show(HWND hwnd, const uint32_t* pixels, int width, int height);

 private:
  void Forget();

  HWND hwnd_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool ownRenderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

}  // namespace d3d8dev
