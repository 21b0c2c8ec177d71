// Face names to installed font files through fontconfig. The system's names ("ＭＳ ゴシック" and
// the like) are not installed here; fontconfig's aliases together with the Japanese language
// preference turn any name into an installed Japanese font.
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "platform/win32/font.h"
#include "platform/testing/gdi.h"

namespace platform::gdi {
namespace {

FcConfig* g_config = nullptr;  // null: the system's configuration

// The system's configuration is read once (its files and the font caches: tens of
// milliseconds), by whichever comes first: the first font, or the set-up started in the
// background when the display comes up. Everyone else waits for it.
std::once_flag g_systemSetUp;
bool g_systemReady = false;
bool SystemConfiguration() {
  std::call_once(g_systemSetUp, [] { g_systemReady = FcInit() == FcTrue; });
  return g_systemReady;
}

// The work started in the background runs under this lock, and none starts once the process
// has begun to end.
std::mutex g_background;
bool g_ending = false;

// Fontconfig keeps what its configuration parsing allocated until FcFini; release it at exit
// so that leak checkers see only real leaks. A set-up still running is waited for first.
void ReleaseAtExit() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit([] {
      std::lock_guard<std::mutex> hold(g_background);
      g_ending = true;
      if (g_config) FcConfigDestroy(g_config);
      g_config = nullptr;
      if (SystemConfiguration()) FcFini();
    });
  });
}

// Each face asked for is matched once per configuration.
using MatchKey = std::tuple<std::string, bool, bool, bool>;  // face, fixed, bold, italic
std::map<MatchKey, std::pair<bool, FontFile>> g_matches;

// Whether PrepareFontsInBackground starts its thread (tests switch it off).
std::atomic<bool> g_prepareInBackground{true};

// The face the system's own text is set in.
constexpr const char* kSystemFaceUtf8 = "ＭＳ ゴシック";

bool CoversJapanese(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  // Hiragana, a kanji and ASCII: what every line of the system's text needs.
  return FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x6F22) &&
         FcCharSetHasChar(chars, 'A');
}

// The match in a configuration (null: the system's, which must be read already).
bool MatchFontFile(FcConfig* config, const std::string& faceUtf8, bool fixedPitch, int weight,
                   bool italic, FontFile* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!faceUtf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceUtf8.c_str()));
  // A weaker generic family keeps the requested pitch when the name itself is unknown.
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(fixedPitch ? "monospace" : "sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      weight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  bool ok = false;
  FcChar8* file = nullptr;
  FcBool scalable = FcFalse;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
      FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
      CoversJapanese(match)) {
    out->path = reinterpret_cast<const char*>(file);
    int index = 0, spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out->index = index;
    if (FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch)
      out->fixedPitch = spacing >= FC_DUAL;
    ok = true;
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

void PrepareFontsInBackground() {
  if (!g_prepareInBackground.load()) return;
  ReleaseAtExit();
  std::thread([] {
    std::lock_guard<std::mutex> hold(g_background);
    if (g_ending) return;
    // The system's text face: its file is opened while the program still starts (the matching
    // and the face's tables took the first font some milliseconds).
    FontFile file;
    if (SystemConfiguration() &&
        MatchFontFile(nullptr, kSystemFaceUtf8, false, FW_NORMAL, false, &file))
      OpenFaceAhead(file);
  }).detach();
}

void UseFontDirectory(const std::string& dir) {
  if (g_config) FcConfigDestroy(g_config);
  g_config = nullptr;
  g_matches.clear();
  if (dir.empty()) return;
  ReleaseAtExit();
  g_config = FcConfigCreate();
  FcConfigAppFontAddDir(g_config, reinterpret_cast<const FcChar8*>(dir.c_str()));
  FcConfigBuildFonts(g_config);
}

bool FindFontFile(const std::string& faceUtf8, bool fixedPitch, int weight, bool italic,
                  FontFile* out) {
  ReleaseAtExit();
  const MatchKey key{faceUtf8, fixedPitch, weight >= FW_SEMIBOLD, italic};
  auto found = g_matches.find(key);
  if (found == g_matches.end()) {
    FontFile file;
    const bool ok = (g_config || SystemConfiguration()) &&
                    MatchFontFile(g_config, faceUtf8, fixedPitch, weight, italic, &file);
    found = g_matches.emplace(key, std::make_pair(ok, file)).first;
  }
  if (found->second.first) *out = found->second.second;
  return found->second.first;
}

}  // namespace platform::gdi

void platform::testing::SetFontsPreparedInBackground(bool on) {
  platform::gdi::g_prepareInBackground.store(on);
}
