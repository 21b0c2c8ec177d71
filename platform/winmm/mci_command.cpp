// mciSendStringA: the command interpreter over the table of open devices, and its test
// controls (the command log, scripted replies, the virtual disc).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/testing/winmm.h"
#include "platform/win32/path.h"
#include "platform/win32_window.h"
#include "platform/winmm/mci_command.h"
#include "platform/winmm/mci_device.h"

namespace platform::winmm {
namespace {

// A canned answer that stands in for running a command.
struct Scripted {
  std::string reply;
  MCIERROR result;
};

// Shared by the interpreter, the mixer's observer and the test controls, all under MciLock.
struct Table {
  std::map<std::string, std::unique_ptr<MciDevice>> devices;  // by lower-case alias
  // Goes up only when an open succeeds and is not set back by ResetMci, so a late notification
  // cannot carry the id of a newer device.
  MCIDEVICEID nextId = 1;
  std::vector<testing::MciCommand> log;
  std::map<std::string, Scripted> scripts;
};

Table& TheTable() {
  // Allocated and never freed, so the table is still there if the observer runs while the
  // program's static objects are being destroyed.
  static auto* table = new Table();
  return *table;
}

std::string Lower(std::string s) {
  // The cast matters for bytes above 127: tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Ends each playback whose time has run out. It runs as the mixer's observer as well as at the
// start of a command, so a program gets its notification without sending anything more. From a
// command the lock is already held, which is why it must be recursive.
void PollAll() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  for (auto& [alias, device] : TheTable().devices) device->Poll();
}

// Positions in the device's time format: milliseconds, or msf ("mm[:ss[:ff]]").
bool ParseTime(const MciDevice& device, const std::string& text, std::uint32_t* out) {
  // Parts left out stay zero, so "2" in msf is two minutes, or 120000 ms.
  std::uint64_t parts[3] = {0, 0, 0};
  int count = 0;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      parts[count] = parts[count] * 10 + static_cast<std::uint64_t>(c - '0');
      // Checked after every digit, so a long run of digits cannot overflow the 64-bit part.
      if (parts[count] > 0xFFFFFFFFu) return false;
      digit = true;
    } else if (c == ':' && device.msf() && count < 2 && digit) {
      // A colon is taken only after a digit, and the text must end in one, so ":5", "1::2" and
      // "3:" are all refused.
      ++count;
      digit = false;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  if (!device.msf()) {
    *out = static_cast<std::uint32_t>(parts[0]);
    return true;
  }
  // There are 75 frames to a second, numbered 0 to 74. Minutes are limited only by the 32-bit
  // total below.
  if (parts[1] > 59 || parts[2] > 74) return false;
  // Frames round up to whole milliseconds so that FormatTime, which rounds down, gives the same
  // frame back. Frame 1 is 13.33 ms: stored as 14 it prints as 01, stored as 13 it would print as
  // 00. "01:02:37" becomes 62494 and prints the same again.
  const std::uint64_t ms = parts[0] * 60000 + parts[1] * 1000 + (parts[2] * 1000 + 74) / 75;
  if (ms > 0xFFFFFFFFu) return false;
  *out = static_cast<std::uint32_t>(ms);
  return true;
}

std::string FormatTime(const MciDevice& device, std::uint32_t ms) {
  if (!device.msf()) return std::to_string(ms);
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", ms / 60000, ms / 1000 % 60,
                ms % 1000 * 75 / 1000);
  return text;
}

// The device is asked first, so a kind can replace a general answer; the CD gives its own "ready"
// and track count. Only the unrecognized-keyword result falls through to the general items, and
// any other error is final.
MCIERROR Status(MciDevice& device, const std::vector<std::string>& item, std::string* reply) {
  if (item.empty()) return MCIERR_MISSING_PARAMETER;
  const MCIERROR special = device.Status(item, reply);
  if (special != MCIERR_UNRECOGNIZED_KEYWORD) return special;
  // The whole item must match, word count included: "mode" followed by another word is not "mode".
  const auto is = [&](std::initializer_list<const char*> words) {
    return std::equal(item.begin(), item.end(), words.begin(), words.end());
  };
  if (is({"mode"})) {
    *reply = device.Mode();
  } else if (is({"time", "format"})) {
    *reply = device.msf() ? "msf" : "milliseconds";
  } else if (is({"media", "present"}) || is({"ready"})) {
    *reply = "true";
  } else if (is({"number", "of", "tracks"})) {
    *reply = "1";
  } else if (is({"position"}) || is({"length"})) {
    if (!device.Ready()) return MCIERR_DEVICE_NOT_READY;
    *reply = FormatTime(device, item[0] == "length" ? device.Length() : device.Position());
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

// The time format belongs to the interpreter, which parses and prints positions; every other item
// goes to the device.
MCIERROR Set(MciDevice& device, const std::vector<std::string>& item) {
  if (item.size() == 3 && item[0] == "time" && item[1] == "format") {
    if (item[2] == "milliseconds" || item[2] == "ms") {
      device.set_msf(false);
      return 0;
    }
    // Only a CD device takes msf. Any other format gets an error and leaves the current one in
    // place.
    if (item[2] == "msf" && device.kind() == MciDevice::Kind::kCdAudio) {
      device.set_msf(true);
      return 0;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
  }
  return device.Set(item);
}

// Reads "from" and "to" pairs in either order, in the device's current time format. Everything is
// parsed before the device is called, so a malformed command leaves a running playback alone.
MCIERROR Play(MciDevice& device, const std::vector<std::string>& args, HWND notify) {
  std::uint32_t from = 0, to = 0;
  bool hasFrom = false, hasTo = false;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return MCIERR_MISSING_PARAMETER;
    // The pointer picks both the variable to fill and, below, the flag that records it was given.
    std::uint32_t* target = args[i] == "from" ? &from : args[i] == "to" ? &to : nullptr;
    if (!target) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (!ParseTime(device, args[i + 1], target)) return MCIERR_BAD_INTEGER;
    (target == &from ? hasFrom : hasTo) = true;
  }
  // Null tells the device to use its own default: the current position for the start, the end of
  // the media for the end. A zero could not say that, being a valid position.
  return device.Play(hasFrom ? &from : nullptr, hasTo ? &to : nullptr, notify);
}

MCIERROR Seek(MciDevice& device, const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "to") return MCIERR_MISSING_PARAMETER;
  // Tested before the position is read, as "end" needs the length of media that is present.
  if (!device.Ready()) return MCIERR_DEVICE_NOT_READY;
  std::uint32_t to = 0;
  if (args[1] == "start") {
    to = 0;
  } else if (args[1] == "end") {
    to = device.Length();
  } else if (!ParseTime(device, args[1], &to)) {
    return MCIERR_BAD_INTEGER;
  }
  return device.Seek(to);
}

// A file name in the platform's path rules, resolved to a name on disk.
bool ResolveFile(const std::string& name, std::string* native) {
  DWORD error = 0;
  // Candidates are tried in the order given and the first that resolves wins. The error of a
  // failed one is dropped, since the caller reports a single file-not-found.
  for (const std::string& candidate : internal::PathCandidates(name.c_str()))
    if (internal::ResolveNative(candidate, true, native, &error)) return true;
  return false;
}

// Run has already removed the notify and wait flags and guarantees a second word. For example,
// opening "Intro.WAV" with alias Song gives type "waveaudio" from the extension and the table key
// "song".
MCIERROR Open(const std::vector<Token>& tokens) {
  Table& table = TheTable();
  std::string type, alias;
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    const std::string word = Lower(tokens[i].text);
    if (word == "type" || word == "alias") {
      if (i + 1 >= tokens.size()) return MCIERR_MISSING_STRING_ARGUMENT;
      (word == "type" ? type : alias) = Lower(tokens[++i].text);
    } else if (word != "shareable") {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  const std::string& name = tokens[1].text;
  const std::string lowerName = Lower(name);
  // Without a type, an unquoted cdaudio names the device, while the quoted word is treated as a
  // file name and fails for want of a known extension.
  if (type.empty()) {
    const std::size_t dot = lowerName.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : lowerName.substr(dot);
    if (!tokens[1].quoted && lowerName == "cdaudio")
      type = "cdaudio";
    else if (ext == ".wav")
      type = "waveaudio";
    else if (ext == ".mid" || ext == ".midi" || ext == ".rmi")
      type = "sequencer";
    else
      return MCIERR_INVALID_DEVICE_NAME;
  }
  // A device opened without an alias is addressed by its full name as it was written, in any
  // letter case.
  if (alias.empty()) alias = lowerName;
  if (table.devices.count(alias)) return MCIERR_DUPLICATE_ALIAS;
  MCIERROR error = 0;
  std::unique_ptr<MciDevice> device;
  if (type == "cdaudio") {
    // There is one drive, so a second CD device is refused whatever its alias.
    for (const auto& [other, open] : table.devices)
      if (open->kind() == MciDevice::Kind::kCdAudio) return MCIERR_DEVICE_OPEN;
    device = OpenCdAudio(table.nextId, &error);
  } else if (type == "waveaudio" || type == "sequencer") {
    std::string native;
    if (!ResolveFile(name, &native)) return MCIERR_FILE_NOT_FOUND;
    device = type == "waveaudio" ? OpenWaveAudio(table.nextId, native, &error)
                                 : OpenSequencer(table.nextId, native, &error);
  } else {
    return MCIERR_INVALID_DEVICE_NAME;
  }
  if (!device) return error;
  // A failed open returns above and uses up no id.
  ++table.nextId;
  table.devices[alias] = std::move(device);
  return 0;
}

// Takes the flags out, finds the device by alias and hands the remaining words to the verb. Open
// and "close all" are settled before the lookup, as they do not name one open device.
MCIERROR Run(const std::vector<Token>& tokens, std::string* reply, HWND callback) {
  if (tokens.empty()) return MCIERR_MISSING_PARAMETER;
  const std::string verb = Lower(tokens[0].text);
  if (tokens.size() < 2) return MCIERR_MISSING_PARAMETER;
  // "notify" asks for a report to the callback window; "wait" is what every command does here.
  std::vector<Token> rest;
  bool notify = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string word = Lower(tokens[i].text);
    // The verb and the device name are never flags, so rest has at least two words. A quoted
    // "wait" is also kept as an ordinary word.
    const bool flag = i >= 2 && !tokens[i].quoted;
    if (flag && word == "notify")
      notify = true;
    else if (!(flag && word == "wait"))
      rest.push_back(tokens[i]);
  }
  const HWND report = notify ? callback : nullptr;
  MCIERROR result = 0;
  Table& table = TheTable();
  const std::string alias = Lower(rest[1].text);
  if (verb == "open") {
    result = Open(rest);
  } else if (verb == "close" && alias == "all" && rest.size() == 2) {
    // Halt posts the abort to any waiting window. Destroying a device only silences it, so
    // clearing the table alone would lose those reports.
    for (auto& [name, device] : table.devices) device->Halt();
    table.devices.clear();
  } else {
    auto it = table.devices.find(alias);
    if (it == table.devices.end()) {
      // An unknown name is blamed on the device when the verb is a real one, and on the verb
      // otherwise.
      const bool known = verb == "close" || verb == "play" || verb == "stop" || verb == "pause" ||
                         verb == "resume" || verb == "seek" || verb == "status" || verb == "set";
      return known ? MCIERR_INVALID_DEVICE_NAME : MCIERR_UNRECOGNIZED_COMMAND;
    }
    MciDevice& device = *it->second;
    std::vector<std::string> args;
    for (std::size_t i = 2; i < rest.size(); ++i) args.push_back(Lower(rest[i].text));
    if (verb == "play") {
      // A play reports its own end; the report is not the command's completion.
      return Play(device, args, report);
    } else if (verb == "close" && args.empty()) {
      // The device must be halted while it still exists; the erase destroys it, and the reference
      // is dead from there on.
      device.Halt();
      table.devices.erase(it);
    } else if ((verb == "stop" || verb == "pause" || verb == "resume") && args.empty()) {
      result = verb == "stop" ? device.Stop() : verb == "pause" ? device.Pause() : device.Resume();
    } else if (verb == "seek") {
      result = Seek(device, args);
    } else if (verb == "status") {
      result = Status(device, args, reply);
    } else if (verb == "set") {
      result = Set(device, args);
    } else {
      // These verbs get here only through extra words, so the words are at fault; anything else is
      // an unknown verb.
      return verb == "close" || verb == "stop" || verb == "pause" || verb == "resume"
                 ? MCIERR_UNRECOGNIZED_KEYWORD
                 : MCIERR_UNRECOGNIZED_COMMAND;
    }
  }
  // The command has finished by now, so success can be reported at once. A failed command posts
  // nothing.
  if (result == 0 && report) PostMessageA(report, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
  return result;
}

// Runs with every command but registers the observer once, at the first.
void InstallObserver() {
  static std::once_flag once;
  std::call_once(once, [] { audio::SetMixObserver(&PollAll); });
}

}  // namespace

std::recursive_mutex& MciLock() {
  static auto* lock = new std::recursive_mutex();
  return *lock;
}

// Words found before an unclosed quote stay in the list, so check the result before using it.
MCIERROR Tokenize(const char* command, std::vector<Token>* out) {
  out->clear();
  const char* p = command;
  while (*p) {
    if (*p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    Token t;
    // A quote counts only at the start of a word; inside one it is an ordinary character. A
    // closing quote ends the word even with no blank after it, and an empty pair of quotes gives
    // an empty word.
    if (*p == '"') {
      const char* end = std::strchr(p + 1, '"');
      if (!end) return MCIERR_NO_CLOSING_QUOTE;
      t.text.assign(p + 1, end);
      t.quoted = true;
      p = end + 1;
    } else {
      const char* end = p;
      while (*end && *end != ' ' && *end != '\t') ++end;
      t.text.assign(p, end);
      p = end;
    }
    out->push_back(std::move(t));
  }
  return 0;
}

}  // namespace platform::winmm

using namespace platform::winmm;

// Logs the command, ends overdue playbacks, then takes a scripted answer or runs the words.
// Scripted and failing commands are logged too.
MCIERROR mciSendStringA(LPCSTR command, LPSTR reply, UINT replySize, HWND callback) {
  // The command is taken before the reply is written: the two may share a buffer.
  const std::string text = command ? command : "";
  if (reply && replySize > 0) reply[0] = '\0';
  if (!command) return MCIERR_MISSING_PARAMETER;
  InstallObserver();
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  Table& table = TheTable();
  table.log.push_back({text, callback != nullptr});
  PollAll();
  std::string answer;
  MCIERROR result;
  // A script matches the exact text, letter case and blanks included, and the command then does
  // not touch the devices.
  if (auto it = table.scripts.find(text); it != table.scripts.end()) {
    answer = it->second.reply;
    result = it->second.result;
  } else {
    std::vector<Token> tokens;
    result = Tokenize(text.c_str(), &tokens);
    if (result == 0) result = Run(tokens, &answer, callback);
  }
  if (reply && replySize > 0) {
    // The size includes the terminator. "playing" in a buffer of 4 leaves "pla" and turns success
    // into an overflow error; an error from the command itself is kept.
    const std::size_t n = std::min<std::size_t>(answer.size(), replySize - 1);
    std::memcpy(reply, answer.data(), n);
    reply[n] = '\0';
    if (n < answer.size() && result == 0) result = MCIERR_PARAM_OVERFLOW;
  }
  return result;
}

namespace platform::testing {

// Returns a copy, so the caller can read it without holding the lock.
std::vector<MciCommand> MciCommandLog() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  return TheTable().log;
}

void ClearMciCommandLog() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  TheTable().log.clear();
}

void ScriptMciReply(const std::string& text, const std::string& reply, std::uint32_t result) {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  TheTable().scripts[text] = {reply, result};
}

void ClearMciScripts() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  TheTable().scripts.clear();
}

// The files are decoded before the lock is taken, so the mixer's observer does not wait for them.
// A track that cannot be loaded keeps its length and plays as silence.
void InsertVirtualDisc(const std::vector<VirtualTrack>& tracks) {
  std::vector<DiscTrack> disc;
  for (const VirtualTrack& t : tracks) disc.push_back({t.milliseconds, LoadTrackSamples(t.wave)});
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  for (auto& [alias, device] : TheTable().devices)
    if (device->kind() == MciDevice::Kind::kCdAudio) device->Halt();
  SetDisc(std::move(disc), true);
}

void RemoveVirtualDisc() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  for (auto& [alias, device] : TheTable().devices)
    if (device->kind() == MciDevice::Kind::kCdAudio) device->Halt();
  SetDisc({}, false);
}

bool VirtualDriveDoorOpen() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  return DoorOpen();
}

// Devices are destroyed without Halt, so waiting windows get no message from a reset, unlike with
// "close all".
void ResetMci() {
  std::lock_guard<std::recursive_mutex> hold(MciLock());
  Table& table = TheTable();
  table.devices.clear();
  table.log.clear();
  table.scripts.clear();
  SetDisc({}, false);
  SetDoorOpen(false);
}

}  // namespace platform::testing
