/*
 * Creates text effects, keeps them in one module list and drives their characters through the
 * states. SetString copies the text and has Layout fill chars_; the caller then sets an absolute
 * time and calls Update. Update, NextState and FinishFirstState share one walk that starts at
 * time_ and loses delay_ per character, so a character's own time depends on its place in chars_.
 * An effect holds a reference to its font and releases its image sprite itself.
 */
#include "engine/sprite/font_fx.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/sprite/batch_common.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/sprite.h"

using vorn_sprite::LogId;

namespace {

VornObjectList fontFxList;

uint32_t FunctionId(VornFontFxCallback f) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
}

}  // namespace

VornObjectList& VornFontFx::List() { return fontFxList; }

uint32_t VornFontFx::Initialize() {
  VornApp::Log("\n============================================== Initialize FontFx\n");
  fontFxList.Init();
  return 1;
}

void VornFontFx::Finalize() {
  VornApp::Log("\n============================================== Destroy FontFx\n");
  fontFxList.ReleaseAll();
}

VornFontFx::VornFontFx() {
  fontFxList.InsertTop(this);
  std::memset(functions_, 0, sizeof functions_);
  font_ = nullptr;
  imageSprite_ = nullptr;
  std::memset(imageRects_, 0, sizeof imageRects_);
  text_ = nullptr;
  time_ = delay_ = 0.0f;
  spacing_ = lineSpacing_ = 0;
}

VornFontFx* CreateFontFx(VornFontSprite* font, VornFontFxCallback state0, VornFontFxCallback state1,
                         VornFontFxCallback state2) {
  if (!font) return nullptr;
  auto* fx = new (std::nothrow) VornFontFx();
  if (!fx) return nullptr;
  fx->font_ = font;
  // The destructor gives this reference back. Since the constructor is private and a null font is
  // refused above, font_ is set throughout, which SetClipRect relies on.
  font->AddRef();
  fx->functions_[0] = state0;
  fx->functions_[1] = state1;
  fx->functions_[2] = state2;
  VornApp::Log(
      "○ Create VornFontFx / ID [0x%08X] / FunctionAddress [0x%08X] [0x%08X] [0x%08X] / "
      "UseMemory %dByte\n",
      LogId(fx), FunctionId(state0), FunctionId(state1), FunctionId(state2),
      static_cast<int32_t>(sizeof(VornFontFx)));
  return fx;
}

VornFontFx::~VornFontFx() {
  if (imageSprite_) imageSprite_->Release();
  imageSprite_ = nullptr;
  if (font_) font_->Release();
  font_ = nullptr;
  vorn_sprite::FreePages(text_);
  text_ = nullptr;
  chars_.ReleaseAll();
  VornApp::Log("● Release VornFontFx / ID [0x%08X]\n", LogId(this));
}

void VornFontFx::ClearString() {
  vorn_sprite::FreePages(text_);
  text_ = nullptr;
  chars_.ReleaseAll();
}

void VornFontFx::SetString(const char* text, const RECT* rect) {
  // Layout appends, so the old characters have to go first. time_ is kept, so starting the new
  // text from its beginning takes a SetTime as well.
  ClearString();
  if (!text) return;
  const size_t length = std::strlen(text) + 1;
  text_ = static_cast<char*>(vorn_sprite::AllocatePages(length));
  if (!text_) return;
  std::memcpy(text_, text, length);
  Layout(text_, rect);
  VornApp::Log("○ VornFontFx [SetString] : CharCount %d / %.3lf KByteUse\n",
               static_cast<int32_t>(chars_.GetCount()),
               chars_.GetCount() * sizeof(VornFontFxChar) * (1.0 / 1024.0));
}

void VornFontFx::SetDelay(float delay) { delay_ = delay; }
void VornFontFx::SetTime(float time) { time_ = time; }
void VornFontFx::SetSpacing(int32_t spacing) { spacing_ = spacing; }
void VornFontFx::SetLineSpacing(int32_t spacing) { lineSpacing_ = spacing; }

void VornFontFx::SetImageRect(uint32_t n, const RECT* rect) {
  if (n >= static_cast<uint32_t>(kImageRects) || !rect) return;
  imageRects_[n] = *rect;
}

void VornFontFx::SetTexture(VornTexture* texture) {
  if (imageSprite_) imageSprite_->Release();
  // The new sprite is not given the earlier clip rectangle, so call SetClipRect again after
  // SetTexture.
  imageSprite_ = CreateSprite(256, 1, 1, nullptr);
  if (imageSprite_) imageSprite_->SetTexture(texture, 0);
}

void VornFontFx::SetClipRect(const int32_t* rect) {
  // The rectangle goes to the font itself, which other effects may share, and no copy is kept
  // here.
  font_->SetClipRect(rect);
  if (!imageSprite_) return;
  if (!rect) {
    imageSprite_->SetClipRect(nullptr);
    return;
  }
  const RECT r{rect[0], rect[1], rect[2], rect[3]};
  imageSprite_->SetClipRect(&r);
}

void VornFontFx::Update() {
  float t = time_;
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext(), t -= delay_) {
    auto* c = static_cast<VornFontFxChar*>(o);
    // With delay_ 0.5 and time_ 1.2 the first four characters stand at 1.2, 0.7, 0.2 and -0.3, so
    // the fourth still waits. The state test also keeps the index into functions_ within 0 to 2.
    if (c->state >= kFinished || c->state < 0 || t < 0.0f) continue;
    c->param.time = t - c->stateStart;
    VornFontFxCallback f = functions_[c->state];
    // Without a function the character stays in its state until NextState or, in state 0,
    // FinishFirstState moves it on.
    if (f && f(&c->param)) {
      ++c->state;
      // Storing t lets the next state count from 0: after a change at t = 0.7, an update at t =
      // 1.0 passes 0.3.
      c->stateStart = t;
    }
  }
}

BOOL VornFontFx::IsAllInState(int32_t state) {
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext())
    if (static_cast<VornFontFxChar*>(o)->state != state) return 0;
  return 1;
}

void VornFontFx::NextState(int32_t state) {
  if (state < 0 || state >= kFinished) return;
  float t = time_;
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext(), t -= delay_) {
    auto* c = static_cast<VornFontFxChar*>(o);
    if (c->state != state) continue;
    c->param.time = t - c->stateStart;
    c->state = state + 1;
    // Characters that have not begun move on too. One at t = -0.8 gets the start -0.8, so when
    // Update first reaches it at t = 0, its new state already shows a time of 0.8.
    c->stateStart = t;
  }
}

void VornFontFx::FinishFirstState(VornFontFxCallback f) {
  float t = time_;
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext(), t -= delay_) {
    auto* c = static_cast<VornFontFxChar*>(o);
    if (c->state != 0) continue;
    c->param.time = t - c->stateStart;
    // The answer of f is ignored: the character moves on after this one call, and also when f is
    // null.
    if (f) f(&c->param);
    c->state = 1;
    c->stateStart = t;
  }
}

uint32_t VornFontFx::Reset() {
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext()) {
    auto* c = static_cast<VornFontFxChar*>(o);
    c->state = 0;
    c->stateStart = 0.0f;
    VornFontFxParam& p = c->param;
    // The scales go to 0, not to the natural size 1, so a state function that wants natural size
    // has to set them. time_ stays untouched here.
    p.time = p.offsetX = p.offsetY = p.scaleX = p.scaleY = 0.0f;
    p.angle = 0;
    std::memset(p.work, 0, sizeof p.work);
  }
  return 1;
}
