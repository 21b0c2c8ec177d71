// The scenes: before each boss fight a challenge, after it a retreat; between the forms of
// stages 2 and 5 a taunt; in stage 6 the pilot falters (block 16, whose lines 8 and 12 the
// stage's events wait for) and the real last fight begins (block 17, line 3).
#include "tools/mkdata/dialogue_scenes.h"

namespace mkdata {
namespace {

// Holds the dialogue as one nested table and hands it out as a list built once. ROW stores a
// literal twice, in the build's narrow encoding and in UTF-8, by pasting u8 onto it, so its
// argument must be a single plain string literal. Boss and Pilot turn a stage number and the
// speaker's pose into a DialogueLine with the fixed left and right layout, Scenes groups those
// lines under block numbers, and DialogueScenes keeps the result. Readers go by the block number,
// not by a scene's place in the list.
#define ROW(s) \
  DialogueRow { s, u8##s }

// The shown flags of a line: 1 slides a portrait in (or keeps it in), 0 slides it out, 2
// leaves it as it is.
constexpr uint8_t kIn = 1, kOut = 0, kKeep = 2;

// A line of the stage's boss (left) or of the pilot (right), both portraits in.
DialogueLine Boss(int stage, int16_t pose, std::vector<DialogueRow> rows, int16_t pilotPose = 0,
                  uint8_t leftShown = kIn, uint8_t rightShown = kIn) {
  // Stages count from 1 and speakers from 0, so Boss(6, ...) gives speaker 5. The speaker's own
  // pose goes to the left and the pilot's to the right.
  return {static_cast<int8_t>(stage - 1), pose, pilotPose, leftShown, rightShown, std::move(rows)};
}
// The first pose is again the speaker's, but here it ends up on the right. The other side's pose
// falls back to 0 when left out, so a caller repeats it to hold a face: Pilot(1, 1, ..., 4) keeps
// the boss in pose 4. The shown flags do not swap with the speaker: the first is for the left
// portrait in both helpers.
DialogueLine Pilot(int stage, int16_t pose, std::vector<DialogueRow> rows, int16_t bossPose = 0,
                   uint8_t leftShown = kIn, uint8_t rightShown = kIn) {
  // Pilot(6, 3, ...) gives speaker 15, left pose 0 and right pose 3.
  return {
      static_cast<int8_t>(10 + stage - 1), bossPose, pose, leftShown, rightShown, std::move(rows)};
}

// Each entry is the block, the stage and the lines. The speaker comes from the stage passed to
// Boss or Pilot, not from the entry's own stage, so the two must be kept equal. Blocks 1, 8 and 11
// have no scene, and the check wants them empty. A row may take 32 bytes, which is 16 full-width
// characters. Lines count from 0, so a line added or removed early in block 16 or 17 moves the
// ones the stage's events wait for; block 16 now has 14 lines where the check asks for 13, and
// block 17 has 5 where it asks for 4.
std::vector<DialogueScene> Scenes() {
  return {
      {0,
       1,
       {
           Boss(1, 0, {ROW("ここから先へは通さない。"), ROW("引き返すなら今のうちよ。")}),
           Pilot(1, 0, {ROW("悪いけど、急いでいるんだ。"), ROW("道を開けてもらう。")}),
           Boss(1, 4, {ROW("聞き分けのない人ね。"), ROW("なら、力ずくで止めるだけ！")}, 1),
           Pilot(1, 1, {ROW("……来い！")}, 4),
       }},
      {2,
       1,
       {
           Boss(1, 2, {ROW("くっ……"), ROW("まさか、ここまでとは。")}),
           Pilot(1, 2, {ROW("約束どおり、"), ROW("通らせてもらうよ。")}, 2),
           Boss(1, 3,
                {ROW("今日のところは退いてあげる。"), ROW("でも、この先はもっと"),
                 ROW("厳しいわよ。")},
                2, kOut),
       }},
      {3,
       2,
       {
           Boss(2, 0, {ROW("空の上で会うとは珍しいね。")}),
           Pilot(2, 0, {ROW("この先に用がある。"), ROW("そこを退いてくれ。")}),
           Boss(2, 1, {ROW("退く理由がないな。"), ROW("腕試しといこうか！")}),
           Pilot(2, 1, {ROW("望むところだ。")}, 1),
       }},
      {4,
       2,
       {
           Boss(2, 5, {ROW("やるじゃないか。"), ROW("でも、本番はここからだよ。")}, 1),
           Pilot(2, 3, {ROW("まだ隠していたのか……！")}, 5),
           Boss(2, 6, {ROW("全力で行くよ。"), ROW("ついてこられる？")}, 3),
       }},
      {5,
       2,
       {
           Boss(2, 2, {ROW("参った、降参だ。")}),
           Pilot(2, 2, {ROW("先を急ぐ。"), ROW("また会おう。")}, 2),
           Boss(2, 3, {ROW("気をつけな。"), ROW("この先の空は荒れているよ。")}, 2, kOut),
       }},
      {6,
       3,
       {
           Boss(3, 0, {ROW("侵入者を確認。"), ROW("これより排除を開始します。")}),
           Pilot(3, 0, {ROW("話し合う気は"), ROW("なさそうだな。")}),
           Boss(3, 1, {ROW("命令は絶対です。"), ROW("警告はしました。")}),
           Pilot(3, 1, {ROW("なら、押し通る！")}, 1),
       }},
      {7,
       3,
       {
           Boss(3, 2, {ROW("損傷率、限界を超過……。")}),
           Pilot(3, 2, {ROW("もう十分だろう。"), ROW("下がってくれ。")}, 2),
           Boss(3, 3, {ROW("……了解。"), ROW("撤退します。")}, 2, kOut),
       }},
      {9,
       4,
       {
           Boss(4, 0, {ROW("よくここまで来たものだ。")}),
           Boss(4, 1, {ROW("だが、この砦は"), ROW("落とせんぞ。")}),
           Pilot(4, 0, {ROW("落とすつもりはない。"), ROW("通り抜けるだけだ。")}, 1),
           Boss(4, 4, {ROW("口の減らない奴め。"), ROW("全砲門、開け！")}, 1),
       }},
      {10,
       4,
       {
           Boss(4, 6, {ROW("見事だ……。"), ROW("この砦が落ちるとはな。")}),
           Pilot(4, 2, {ROW("誰も傷つけたく"), ROW("はなかった。")}, 6),
           Boss(4, 7, {ROW("行け。"), ROW("お前の求める答えは、"), ROW("もうすぐだ。")}, 2, kOut),
       }},
      {12,
       5,
       {
           Boss(5, 0, {ROW("待っていたわ。")}),
           Pilot(5, 0, {ROW("待っていた？"), ROW("どういうことだ。")}),
           Boss(5, 1, {ROW("答えが欲しいなら、"), ROW("私を越えていきなさい。")}),
           Pilot(5, 1, {ROW("……わかった。")}, 1),
       }},
      {13,
       5,
       {
           Boss(5, 4, {ROW("ここまでは小手調べ。")}, 1),
           Boss(5, 5, {ROW("本当の力を"), ROW("見せてあげる！")}, 1),
           Pilot(5, 3, {ROW("空気が変わった……！")}, 5),
       }},
      {14,
       5,
       {
           Boss(5, 2, {ROW("ふふ、強くなったのね。")}),
           Pilot(5, 2, {ROW("教えてくれ。"), ROW("この先に何がある？")}, 2),
           Boss(5, 3, {ROW("自分の目で確かめなさい。"), ROW("それが、あなたの役目よ。")}, 2, kOut),
       }},
      {15,
       6,
       {
           Boss(6, 0, {ROW("ようこそ、最果ての空へ。")}),
           Pilot(6, 0, {ROW("ここが……終点か。")}),
           Boss(6, 1, {ROW("ええ。"), ROW("あなたの旅もここで終わる。")}),
           Pilot(6, 1, {ROW("終わらせはしない！")}, 1),
       }},
      {16,
       6,
       {
           Boss(6, 0, {ROW("どうしたの？"), ROW("動きが鈍っているわ。")}, 3),
           Pilot(6, 3, {ROW("くっ……"), ROW("機体が、重い……。")}),
           Boss(6, 1, {ROW("無理もないわ。"), ROW("ここまで休まず"), ROW("飛んできたもの。")}, 3),
           Pilot(6, 3, {ROW("まだだ……"), ROW("まだ飛べる。")}, 1),
           Boss(6, 4, {ROW("強がりはやめなさい。")}, 3),
           Boss(6, 5, {ROW("翼を下ろせば、"), ROW("楽になれるのよ。")}, 3),
           Pilot(6, 2, {ROW("……本当に、"), ROW("それでいいのか……？")}, 5),
           Boss(6, 5, {ROW("ええ。"), ROW("誰も責めはしない。")}, 2),
           Pilot(6, 4, {ROW("……いや。"), ROW("思い出した。")}, 5),
           Pilot(6, 5, {ROW("ここまで来た理由を。"), ROW("託されたものを。")}, 5),
           Boss(6, 6, {ROW("その目……。"), ROW("まだ諦めていないのね。")}, 5),
           Pilot(6, 5, {ROW("ああ。"), ROW("もう迷わない。")}, 6),
           Pilot(6, 6, {ROW("これが最後の勝負だ！")}, 6),
           Boss(6, 7, {ROW("……いいわ。"), ROW("受けて立つ！")}, 6),
       }},
      {17,
       6,
       {
           // The boss is not in sight yet on the first line.
           Pilot(6, 7, {ROW("やったのか……？")}, 0, kKeep),
           Boss(6, 2, {ROW("……まだよ。"), ROW("ここからが、本当の私。")}, 7),
           Pilot(6, 3, {ROW("この力は……！")}, 2),
           Boss(6, 6, {ROW("さあ、最後まで"), ROW("付き合ってもらうわ！")}, 3),
           Pilot(6, 6, {ROW("望むところだ！")}, 6),
       }},
  };
}

#undef ROW

}  // namespace

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to pointers into the rows. Building it copies many small vectors, which is why
// later calls return the same list.
const std::vector<DialogueScene>& DialogueScenes() {
  static const std::vector<DialogueScene> scenes = Scenes();
  return scenes;
}

}  // namespace mkdata
