/*
 * Plays the CD, one wave file and one MIDI file by sending MCI command strings, with a shared
 * state that records what was started. CD plays do nothing until CheckCDMedia has found a disc and
 * filled the track table from which ranges are computed. Wave and MIDI run through the same
 * helpers, each with its own table of commands. When a playback ends, OnNotify asks for each
 * device's mode and starts it again, closes it or stops it. Commands and replies share one text
 * buffer, so a reply must be used before the next query or format.
 */
#include "engine/audio/mci.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/mci_state.h"
#include "engine/audio/mixer.h"
#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "platform/winmm.h"

namespace vorn_mci {
namespace {

State g_state{};

void Send(const char* command) { mciSendStringA(command, nullptr, 0, nullptr); }
void SendNotify(const char* command) {
  mciSendStringA(command, nullptr, 0, VornApp::GetWindowHandle());
}
// The reply lands in the shared text buffer.
const char* Query(const char* command) {
  mciSendStringA(command, S().text, kTextSize, nullptr);
  return S().text;
}

// Formats into the shared text buffer; false (buffer untouched) when the command would not fit.
template <typename... Args>
bool Format(const char* format, Args... args) {
  char text[kTextSize];
  const int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0 || n >= kTextSize) return false;
  std::memcpy(S().text, text, static_cast<size_t>(n) + 1);
  return true;
}

// Leading blanks, an optional sign, then the leading digits; no digits read as 0.
int32_t ReadInt(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Holding the value at 2147483648, one past INT32_MAX, keeps the 64-bit sum from overflowing
    // however many digits follow. Negated, it is exactly INT32_MIN, so "-99999999999" reads as
    // -2147483648 and "99999999999" is clamped below to 2147483647.
    if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(value < INT32_MIN   ? INT32_MIN
                              : value > INT32_MAX ? INT32_MAX
                                                  : value);
}

// Track 0 passes because entry 0 of the table describes the whole disc.
bool TrackInRange(int32_t track) { return track >= 0 && track <= S().trackCount; }

// A track at 400000 ms lasting 200000 ms ends at 600000; for entry 0 the result is the disc's
// length.
int32_t RangeEnd(int32_t last) { return S().tracks[last].position + S().tracks[last].length; }

// Steps 2 to 4 of playing a range: the caller has checked the range.
void StartRange(int32_t first, int32_t last, int32_t loop) {
  State& s = S();
  // A loop restarted from OnNotify arrives here with `playing` still 1, so the stop is sent in
  // that case too.
  if (s.playing) {
    Send("stop cdaudio");
    s.playing = 0;
  }
  Format("play cdaudio from %d to %d notify", s.tracks[first].position, RangeEnd(last));
  SendNotify(s.text);
  s.playing = 1;
  s.paused = 0;
  s.loop = loop;
  s.firstTrack = first;
  s.lastTrack = last;
}

void PlayRange(int32_t first, int32_t last, int32_t loop) {
  if (S().present != 1 || !TrackInRange(first) || !TrackInRange(last)) return;
  StartRange(first, last, loop);
}

void PlayAll(int32_t loop) {
  // The range starts at track 1, not at entry 0, so an empty track table has to be refused here.
  if (S().present != 1 || S().trackCount < 1) return;
  StartRange(1, S().trackCount, loop);
}

// Both commands are sent whether or not a file is open. Clearing the alias also drops its loop and
// pause flags, so the next file starts with none of them set.
void CloseAlias(const char* stop, const char* close, FileAlias* alias) {
  Send(stop);
  Send(close);
  *alias = FileAlias{};
}

// The command strings of one alias. `open` is a printf format and must keep the two %s that
// PlayFile fills.
struct AliasCommands {
  const char* stop;
  const char* close;
  const char* open;  // with "" and the file name
  const char* seek;
  const char* play;
  const char* mode;
};
constexpr AliasCommands kWave = {
    "stop wave",          "close wave",       "open \"%s%s\" type waveaudio alias wave",
    "seek wave to start", "play wave notify", "status wave mode"};
constexpr AliasCommands kMidi = {
    "stop midi",          "close midi",       "open \"%s%s\" type sequencer alias midi",
    "seek midi to start", "play midi notify", "status midi mode"};

void PlayFile(const AliasCommands& c, FileAlias* alias, const char* fileName, int32_t loop) {
  char open[kTextSize];
  // The command is built in a local array, so a refusal comes before anything is closed. The fixed
  // text takes 33 characters: a name of 222 bytes gives 255 and fits, one of 223 gives 256 and is
  // refused.
  const int n = std::snprintf(open, sizeof open, c.open, "", fileName ? fileName : "");
  if (n < 0 || n >= kTextSize) return;
  // The previous file must be closed first, because the new one is opened under the same alias
  // name.
  CloseAlias(c.stop, c.close, alias);
  std::memcpy(S().text, open, static_cast<size_t>(n) + 1);
  Send(S().text);
  Send(c.seek);
  SendNotify(c.play);
  alias->open = 1;
  alias->loop = loop;
}

void PauseFile(const AliasCommands& c, FileAlias* alias) {
  if (!alias->open) return;
  if (alias->paused) {
    Send(c.seek);
    SendNotify(c.play);
  } else {
    Send(c.stop);
  }
  alias->paused = !alias->paused;
}

// One alias's step of the notification: replay what loops, close what does not.
void NotifyFile(const AliasCommands& c, FileAlias* alias) {
  // Pausing stops the file, so its mode also reads "stopped". Without this test, the end of
  // another playback would restart or close a paused file.
  if (alias->paused) return;
  // OnNotify is not told which playback ended, so the mode decides; a file still playing is left
  // alone.
  if (std::strcmp(Query(c.mode), "stopped") != 0) return;
  if (alias->loop) {
    Send(c.seek);
    SendNotify(c.play);
  } else {
    CloseAlias(c.stop, c.close, alias);
  }
}

void StopIfPlaying() {
  State& s = S();
  if (s.present == 1 && s.playing == 1) {
    Send("stop cdaudio");
    s.playing = 0;
  }
}

}  // namespace

State& S() { return g_state; }

void Reset() { g_state = State{}; }

}  // namespace vorn_mci

using namespace vorn_mci;

int32_t VornMCI::Initialize() {
  Send("open cdaudio");
  // The mixer's result is not used: without a mixer, music still plays and only the volume calls
  // give 0.
  VornMixer::Initialize();
  return 1;
}

void VornMCI::Finalize() {
  StopIfPlaying();
  CloseAlias(kMidi.stop, kMidi.close, &S().midi);
  CloseAlias(kWave.stop, kWave.close, &S().wave);
  VornMixer::RestoreVolume();
  CloseCD();
}

void VornMCI::OnNotify() {
  vorn_trace::Hit("VornMCI::OnNotify");
  NotifyFile(kMidi, &S().midi);
  NotifyFile(kWave, &S().wave);
  State& s = S();
  if (s.paused) return;
  if (std::strcmp(Query("status cdaudio mode"), "stopped") != 0) return;
  if (s.loop) {
    // The stored range is checked again because CheckCDMedia may have read a different disc since
    // it was started.
    if (s.present == 1 && TrackInRange(s.firstTrack) && TrackInRange(s.lastTrack))
      StartRange(s.firstTrack, s.lastTrack, 1);
  } else {
    StopIfPlaying();
  }
}

void VornMCI::OpenCD() { Send("open cdaudio"); }

void VornMCI::CloseCD() {
  Send("close cdaudio");
  State& s = S();
  s.playing = s.loop = s.paused = s.firstTrack = s.lastTrack = 0;
}

void VornMCI::CheckCDMedia() {
  State& s = S();
  s.present = std::strcmp(Query("status cdaudio media present"), "true") == 0 ? 1 : 0;
  // Without a disc the old track table stays in place, but `present` at 0 keeps the play functions
  // from using it.
  if (!s.present) return;
  const int32_t count = ReadInt(Query("status cdaudio number of tracks"));
  // With at most 126 tracks, the extra entry written at the end lands on index 127, the last of
  // the table.
  s.trackCount = count > kMaxTracks ? kMaxTracks : count < 0 ? 0 : count;
  // This must come before the lengths and positions are read. In a minutes:seconds:frames format,
  // ReadInt would stop at the first colon and return only the minutes.
  Send("set cdaudio time format milliseconds");
  s.tracks[0] = {0, ReadInt(Query("status cdaudio length"))};
  // The queries are built in their own array because each reply is written into the shared text
  // buffer.
  char query[kTextSize];
  for (int32_t t = 1; t <= s.trackCount; ++t) {
    std::snprintf(query, sizeof query, "status cdaudio position track %d", t);
    s.tracks[t].position = ReadInt(Query(query));
    std::snprintf(query, sizeof query, "status cdaudio length track %d", t);
    s.tracks[t].length = ReadInt(Query(query));
  }
  s.tracks[s.trackCount + 1].position = s.tracks[0].length;
}

void VornMCI::EjectCD() {
  // The stop must come before `present` is cleared, since StopIfPlaying sends nothing without a
  // disc.
  StopIfPlaying();
  Send("set cdaudio door open");
  State& s = S();
  s.present = s.playing = s.loop = s.paused = 0;
}

void VornMCI::CloseCDDoor() {
  Send("set cdaudio door closed");
  CheckCDMedia();
}

void VornMCI::PlayCD(int32_t first, int32_t last, int32_t loop) { PlayRange(first, last, loop); }
void VornMCI::PlayCDRange(int32_t first, int32_t last) { PlayRange(first, last, 0); }
void VornMCI::LoopCDRange(int32_t first, int32_t last) { PlayRange(first, last, 1); }
void VornMCI::PlayCDTrack(int32_t track) { PlayRange(track, track, 0); }
void VornMCI::LoopCDTrack(int32_t track) { PlayRange(track, track, 1); }
void VornMCI::PlayCDAll() { PlayAll(0); }
void VornMCI::LoopCDAll() { PlayAll(1); }
void VornMCI::StopCD() { StopIfPlaying(); }

void VornMCI::PauseCD() {
  State& s = S();
  // `playing` stays 1 during a pause, which lets the second call through to resume.
  if (s.present != 1 || s.playing != 1) return;
  if (!s.paused) {
    s.paused = 1;
    // The position is read before the stop and kept outside the shared buffer, which later
    // commands overwrite. It stays text and is put back into the resume commands unchanged.
    mciSendStringA("status cdaudio position", s.savedPosition, kPositionSize, nullptr);
    Send("stop cdaudio");
    return;
  }
  // Resumes to the end of the stored range, not of the disc.
  Format("seek cdaudio to %s", s.savedPosition);
  Send(s.text);
  // Paused at "450000" in a range that ends at 600000, this gives "play cdaudio from 450000 to
  // 600000 notify".
  Format("play cdaudio from %s to %d notify", s.savedPosition, RangeEnd(s.lastTrack));
  SendNotify(s.text);
  s.paused = 0;
}

void VornMCI::PlayWave(const char* file_name) { PlayFile(kWave, &S().wave, file_name, 0); }
void VornMCI::LoopWave(const char* file_name) { PlayFile(kWave, &S().wave, file_name, 1); }
void VornMCI::PauseWave() { PauseFile(kWave, &S().wave); }
void VornMCI::StopWave() { CloseAlias(kWave.stop, kWave.close, &S().wave); }
void VornMCI::PlayMidi(const char* file_name) { PlayFile(kMidi, &S().midi, file_name, 0); }
void VornMCI::LoopMidi(const char* file_name) { PlayFile(kMidi, &S().midi, file_name, 1); }
void VornMCI::PauseMidi() { PauseFile(kMidi, &S().midi); }
void VornMCI::StopMidi() { CloseAlias(kMidi.stop, kMidi.close, &S().midi); }
