/*
 * Plays a movie over a still background until it ends or Decide is pressed, then hands over to the
 * stage screen. UpdateOpeningMovie drives it once a frame: set-up when one is pending, drawing,
 * input, and the release once leaving is asked for and no fade runs. Background, movie and frame
 * texture may each be null, so their uses test for it.
 */
#include "game/frontend/opening_movie.h"

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

VornSurface* OpeningBackground = nullptr;
VornMedia* OpeningMovie = nullptr;
VornTexture* OpeningFrame = nullptr;
uint32_t OpeningMovieEnded = 0;
uint8_t OpeningLeave = 0;

void InitOpeningMovie() {
  RequestBgm(0);  // the movie brings its own sound
  OpeningBackground = CreateSurface("stg3.dat", "bgp_fm", 1, nullptr);
  OpeningMovie = CreateMediaFile("se\\op.avi", nullptr);
  OpeningFrame = nullptr;
  if (OpeningMovie) {
    OpeningMovie->GetTexture(&OpeningFrame);
    OpeningMovie->Play(0);
  }
  OpeningMovieEnded = 0;
  OpeningLeave = 0;
}

void DrawOpeningMovie() {
  if (!BeginScreenDraw(true)) return;
  if (OpeningBackground) OpeningBackground->Blit(0, 0, 0, 0, 640, 480);
  // The result is stored before UpdateOpeningMovie tests it later in the same frame. Without a
  // movie OpeningMovieEnded stays 0, and only Decide leaves the screen.
  if (OpeningMovie) OpeningMovieEnded = OpeningMovie->UpdateFrame();
  // A movie that could not be opened has no frame texture: the background stays.
  if (OpeningFrame) {
    const RECT from{0, 0, OpeningFrame->GetImageWidth(), OpeningFrame->GetImageHeight()};
    const RECT to{0, 0, 640, 480};
    OpeningFrame->Draw(&to, 0.0f, &from, 0xFFFFFFFFu, kVornBlendNone);
  }
  EndScreenDraw();
}

void ReleaseOpeningMovie() {
  if (OpeningBackground) OpeningBackground->Release();
  if (OpeningMovie) OpeningMovie->Release();
  if (OpeningFrame) OpeningFrame->Release();
  OpeningBackground = nullptr;
  OpeningMovie = nullptr;
  OpeningFrame = nullptr;
  LeaveScreen(kScreenGame);
}

void UpdateOpeningMovie() {
  if (ScreenInitPending == 1) {
    InitOpeningMovie();
    ScreenInitPending = 0;
  }
  DrawOpeningMovie();
  UpdateMenuInput();
  // The request is latched, so a press made while a fade still runs takes effect once FadeMode is
  // 0.
  if (MenuPressed(kButtonDecide) || OpeningMovieEnded == 1) OpeningLeave = 1;
  if (OpeningLeave == 1 && FadeMode == 0) ReleaseOpeningMovie();
  UpdateBgm();
}
