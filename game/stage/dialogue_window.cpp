// The dialogue window: both portraits with their name plates, the window of the line's speaker
// and the line's text, which is rendered once into the text texture when the line changes.
#include "engine/core/math.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture.h"
#include "game/stage/dialogue.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/hud_draw.h"
#include "game/stage/hud_shared.h"
#include "game/stage/stage_pictures.h"

namespace {

constexpr int32_t kPoses = 8;
constexpr int32_t kSheetPoses = 4;
constexpr uint32_t kWindowAlpha = 200;
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr int32_t kTextLeft = 26;
constexpr int32_t kTextTops[kDialogueRows] = {30, 47, 64, 81};

// A pose names a cell of a character's first sheet (0-3) or of the second (4-7); any other
// pose has no picture.
void DrawPortrait(VornTexture* const sheets[2], int16_t pose, const RECT& destination,
                  int16_t alpha) {
  if (pose < 0 || pose >= kPoses) return;
  DrawTurned(sheets[pose / kSheetPoses], destination, SheetSource(PortraitCell(pose % kSheetPoses)),
             0, WhiteWithAlpha(static_cast<uint32_t>(alpha)), kVornBlendNormal);
}

void DrawNamePlate(VornTexture* sheet, const RECT& destination, int16_t alpha) {
  DrawTurned(sheet, destination, SheetSource(kNamePlate), VornMath::RadianToAngle(1.5707964f),
             WhiteWithAlpha(static_cast<uint32_t>(alpha)), kVornBlendNormal);
}

// The line's four rows in black on a clear texture. Each row is drawn as the text it holds,
// never read as a format. Tried again on the next frame while the font cannot begin.
void RenderLineText(int32_t line) {
  VornFont* font = StagePictures.font;
  VornTexture* text = StagePictures.dialogueText;
  if (!font || !text || !font->Begin()) return;
  font->SetDestination(kVornFontTexture, text);
  text->Fill(0);
  for (int32_t row = 0; row < kDialogueRows; ++row) {
    const std::string_view s = DialogueRowText(DialogueBlock, line, row);
    VornFont::DrawTextFormatAlpha(font, kTextLeft, kTextTops[row], kTextColour, "%.*s",
                                  static_cast<int>(s.size()), s.data());
  }
  font->End();
  text->Update();
  DialogueState.rendered = 1;
}

// The speaker's window, on the side away from the speaking character, with the text over it.
// Every speaker from 0 has one: its own 150-row band of the window sheet, in the left column
// for the left character (0-9), in the right one from 10; a negative speaker shows neither.
void DrawSpeakerWindow(int32_t speaker) {
  if (speaker < 0) return;
  const LONG left = speaker < kDialogueRightSpeaker ? 262 : 122;
  const uint32_t colour = WhiteWithAlpha(kWindowAlpha);
  DrawTurned(StagePictures.window, {left, 331, left + 256, 481},
             SheetSource(DialogueWindow(speaker)), 0, colour, kVornBlendNormal);
  DrawTurned(StagePictures.dialogueText, {left, 331, left + 256, 459}, {0, 0, 256, 128}, 0, colour,
             kVornBlendNormal);
}

}  // namespace

void DrawDialogueWindow() {
  const DialogueStateData& s = DialogueState;
  const int32_t line = s.line;
  if (line < 0 || line >= kDialogueLines) return;
  const DialogueData& d = DialogueBlock;
  const LONG left = s.leftOffset;
  const LONG right = s.rightOffset;
  DrawPortrait(StagePictures.bossFace, d.leftPose[line], {left + 120, 224, left + 320, 480},
               s.leftAlpha);
  DrawNamePlate(StagePictures.bossFace[0], {195, 140, 245, 340}, s.leftAlpha);
  DrawPortrait(StagePictures.heroFace, d.rightPose[line], {320 - right, 224, 520 - right, 480},
               s.rightAlpha);
  DrawNamePlate(StagePictures.heroFace[0], {395, 140, 445, 340}, s.rightAlpha);
  if (s.rendered == 0) RenderLineText(line);
  DrawSpeakerWindow(d.speaker[line]);
}
