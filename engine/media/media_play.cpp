/*
 * Playback works by polling. UpdateFrame asks the stream sample for its picture and, when that
 * succeeds, Update locks the DirectDraw surface, converts the pixels into the frame texture and
 * uploads it. Play and Stop change the stream's state together with playing_ and loop_, and
 * UpdateFrame returns at once unless playing_ is set. The end of the movie is found by comparing
 * the stream time with duration_.
 */
#include "engine/graphics/graphics.h"
#include "engine/graphics/pixel_buffer.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "platform/amstream.h"

void VornMedia::Update() {
  if (!texture_) return;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(desc);
  if (surface_ && SUCCEEDED(surface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    const D3DFORMAT format = texture_->GetFormat();
    // The copy reads the surface in the texture's pixel size: a surface of another size is
    // skipped rather than read past its end.
    const bool sameSize = desc.ddpfPixelFormat.dwRGBBitCount == vorn_pixels::RgbBytes(format) * 8;
    void* bits = nullptr;
    int32_t pitch = 0;
    if (sameSize && width_ > 0 && height_ > 0 && texture_->Lock(&bits, &pitch)) {
      const VornPixelBuffer dest{bits, pitch, texture_->GetWidth(), texture_->GetHeight()};
      const VornPixelBuffer source{desc.lpSurface, desc.lPitch, width_, height_};
      VornGraphics::CopyPixelRect(&dest, &source, format, nullptr);
      texture_->Unlock();
    }
    surface_->Unlock(nullptr);
  }
  texture_->Update();
}

uint32_t VornMedia::Play(uint32_t loop) {
  if (!loaded_) return 0;
  stream_->Seek(0);
  stream_->SetState(STREAMSTATE_RUN);
  playing_ = 1;
  loop_ = loop;
  return 1;
}

uint32_t VornMedia::Stop() {
  if (playing_) {
    stream_->SetState(STREAMSTATE_STOP);
    stream_->Seek(0);
    playing_ = 0;
    loop_ = 0;
  }
  return 1;
}

uint32_t VornMedia::UpdateFrame() {
  if (!playing_) return 0;
  // Without flags, event or callback the sample update is synchronous, so the surface holds the
  // finished picture before Update locks it.
  if (SUCCEEDED(sample_->Update(0, nullptr, nullptr, 0))) Update();
  STREAM_TIME now = 0;
  stream_->GetTime(&now);
  if (now < duration_) return 0;
  if (loop_) {
    // playing_ stays set, so a looping movie goes on from the start without reporting an end.
    stream_->Seek(0);
    return 0;
  }
  playing_ = 0;
  return 1;
}

uint32_t VornMedia::GetTexture(VornTexture** texture) {
  if (!texture_ || !texture) return 0;
  texture_->AddRef();
  *texture = texture_;
  return 1;
}

int32_t VornMedia::GetWidth() { return width_; }
int32_t VornMedia::GetHeight() { return height_; }
