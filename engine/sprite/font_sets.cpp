// The built-in character sets of the font buffer. The JIS X 0208 set is generated at build
// time (font_jis_set.cpp in the build folder) from the strict Shift_JIS converter.
#include "engine/sprite/font_buffer.h"

extern const uint8_t kVornFontJisSet[VornFontBuffer::kJisSetSize];

namespace {

const char kKana[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑを"
    "ん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉゃゅょっ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲ"
    "ン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴァィゥェォャュョッ"
    "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮﾞﾟ";
const char kAlphabet[] =
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵ"
    "ＶＷＸＹＺ"
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kNumbers[] = "０１２３４５６７８９0123456789零一二三四五六七八九";

static_assert(sizeof kKana - 1 == VornFontBuffer::kKanaSetSize);
static_assert(sizeof kAlphabet - 1 == VornFontBuffer::kAlphabetSetSize);
static_assert(sizeof kNumbers - 1 == VornFontBuffer::kNumberSetSize);

}  // namespace

const uint8_t* VornFontBuffer::KanaSet() { return reinterpret_cast<const uint8_t*>(kKana); }
const uint8_t* VornFontBuffer::AlphabetSet() { return reinterpret_cast<const uint8_t*>(kAlphabet); }
const uint8_t* VornFontBuffer::NumberSet() { return reinterpret_cast<const uint8_t*>(kNumbers); }
const uint8_t* VornFontBuffer::JisSet() { return kVornFontJisSet; }
