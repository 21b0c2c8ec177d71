// Drawing the characters of a text effect.
#include "engine/sprite/font_fx.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/sprite.h"

// Rebuilds the queues from the character list; nothing is submitted until Rendering, so Draw has
// to run first.
void VornFontFx::Draw() {
  font_->ResetBuffer();
  if (imageSprite_) imageSprite_->ResetBuffer();
  float z = 65535.0f;
  // The step of z also runs on continue, so a finished character still uses up its depth and the
  // others keep theirs.
  for (VornObject* o = chars_.GetTop(); o; o = o->GetNext(), z -= 3.0f) {
    const auto* c = static_cast<const VornFontFxChar*>(o);
    if (c->state >= kFinished) continue;
    const VornFontFxParam& p = c->param;
    const int32_t dx = static_cast<int32_t>(p.offsetX), dy = static_cast<int32_t>(p.offsetY);
    // An odd width leaves its extra pixel in the right half: x 100, b 21, no offset and scale 2
    // give left 100 + 10 - 20 = 90 and right 100 + 10 + 22 = 132.
    const int32_t halfB = c->b / 2, halfH = c->height / 2;
    const int32_t cx = dx + halfB, cy = dy + halfH;
    // The character's box moved by the offsets and scaled about its centre.
    const RECT dest{
        static_cast<LONG>(static_cast<float>(c->x) + (static_cast<float>(cx) - halfB * p.scaleX)),
        static_cast<LONG>(static_cast<float>(c->y) + (static_cast<float>(cy) - halfH * p.scaleY)),
        static_cast<LONG>(static_cast<float>(c->x) +
                          (static_cast<float>(cx) + (c->b - halfB) * p.scaleX)),
        static_cast<LONG>(static_cast<float>(c->y) +
                          (static_cast<float>(cy) + (c->height - halfH) * p.scaleY))};
    if (c->kind == 0) {
      font_->DrawCharRotate(p.character, &dest, z, p.colour, p.angle, halfB, halfH);
    } else if (imageSprite_ && c->image >= 0 && c->image < kImageRects) {
      imageSprite_->DrawSquareRotate(&dest, z, &imageRects_[c->image], p.colour,
                                     static_cast<uint32_t>(p.angle), halfB, halfH, 1);
    }
  }
}

// Glyphs go out before images whatever their list order.
void VornFontFx::Rendering() {
  font_->Rendering();
  if (imageSprite_) imageSprite_->Rendering();
}
