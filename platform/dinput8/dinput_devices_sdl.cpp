// The display's keyboard and joysticks on SDL: the DirectInput path, by which the game reads its
// keys. Keys are watched as SDL takes them in (the window system turns the same events into key
// messages); joysticks are SDL's raw joysticks, so that button N of the hardware stays button N
// and axes keep their hardware order.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/dinput8/hardware.h"

namespace platform::dinput {

namespace {

// Feeds the shared key state and the joystick list from SDL. OpenDisplayInput installs an event
// watch that translates key events through the scancode table into FeedKey calls, and starts SDL's
// joystick subsystem; CloseDisplayInput undoes both. DisplayJoysticks opens a stick the first time
// SDL lists it and keeps its Port in a map, so later calls return the same Port. The flags and the
// map sit in one Display behind its mutex, while the key watch and the port reads run without that
// mutex.
struct ScancodeKey {
  SDL_Scancode scancode;
  int dik;
};

// clang-format off
constexpr ScancodeKey kKeys[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},       {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},                 {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},                 {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},                 {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},                 {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},                 {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},       {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},             {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},                 {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},                 {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},                 {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},                 {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},                 {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET}, {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},      {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},                 {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},                 {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},                 {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},                 {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},         {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH}, {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},                 {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},                 {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},                 {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},                 {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},       {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},       {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},          {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},               {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},               {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},               {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},               {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},             {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},   {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},        {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},   {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},        {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},         {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},        {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},        {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},             {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},             {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA}, {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},  {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_LANG5, DIK_KANJI},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK}, {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_MUTE, DIK_MUTE},           {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR}, {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP}, {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},   {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA}, {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},   {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},         {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},               {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},           {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},             {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},       {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},       {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},           {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},         {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};
// clang-format on

// SDL hat bits to hundredths of a degree clockwise from up.
DWORD PovOfHat(Uint8 hat) {
  // Neighbouring directions are 45 degrees, or 4500, apart: right-down is three steps from up, 3 *
  // 4500 = 13500.
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    // Takes in SDL_HAT_CENTERED as well as impossible pairs such as up with down. It cannot be 0,
    // which means up.
    default: return kPovCentred;
  }
}

// A Port over one opened SDL joystick. It owns the handle: the last shared pointer to go, in the
// map or in a device, closes it.
class SdlJoystick final : public Port {
 public:
  SdlJoystick(SDL_Joystick* joystick, SDL_JoystickID id) : joystick_(joystick) {
    const SDL_JoystickGUID g = SDL_JoystickGetGUID(joystick);
    GUID product{};
    // Reads SDL's 16 GUID bytes as little-endian fields: 78 56 34 12 becomes 0x12345678. The
    // fourth byte is cast before the shift because a value of 0x80 or more shifted by 24 does not
    // fit a signed int.
    product.Data1 = static_cast<uint32_t>(g.data[0] | g.data[1] << 8 | g.data[2] << 16) |
                    static_cast<uint32_t>(g.data[3]) << 24;
    product.Data2 = static_cast<uint16_t>(g.data[4] | g.data[5] << 8);
    product.Data3 = static_cast<uint16_t>(g.data[6] | g.data[7] << 8);
    std::copy(g.data + 8, g.data + 16, product.Data4);
    GUID instance = product;
    // Two sticks of the same model share the product GUID, so the SDL id is mixed in to tell them
    // apart. The multiplier is odd, so different ids give different values modulo 2^32: id 0 flips
    // Data1 with 1, id 1 with 0x9E3779BA. SDL gives a replugged stick a new id, and with it the
    // stick gets a new instance GUID.
    instance.Data1 ^= static_cast<uint32_t>(id) * 0x9E3779B9u + 1u;
    const char* name = SDL_JoystickName(joystick);
    // SDL may return a null name or negative counts on error; the name falls back to a fixed one,
    // and Port::Describe clamps the counts to 0 and the Snapshot's limits.
    Describe(false, instance, product, name ? name : "Joystick", SDL_JoystickNumAxes(joystick),
             SDL_JoystickNumButtons(joystick), SDL_JoystickNumHats(joystick));
  }
  ~SdlJoystick() override { SDL_JoystickClose(joystick_); }

  bool Attached() override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }
  void Poll() override { SDL_JoystickUpdate(); }
  bool Read(Snapshot* out) override {
    // Joystick events are switched off in StartJoysticks, so the state is only as fresh as the
    // last update. Updating before the attachment check also lets this read notice an unplugged
    // stick.
    SDL_JoystickUpdate();
    if (!Attached()) return false;
    // The counts are the clamped ones, so the loops stay inside the Snapshot arrays. Entries past
    // the counts, and the keys, are left as the caller had them.
    for (int i = 0; i < AxisCount(); ++i) out->axes[i] = SDL_JoystickGetAxis(joystick_, i);
    for (int i = 0; i < ButtonCount(); ++i)
      out->buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 1 : 0;
    for (int i = 0; i < HatCount(); ++i) out->povs[i] = PovOfHat(SDL_JoystickGetHat(joystick_, i));
    return true;
  }

 private:
  SDL_Joystick* joystick_;
};

// State of the SDL back end; its mutex guards the other fields.
struct Display {
  std::mutex mutex;
  // Set only once the SDL subsystem has started, so each successful start is matched by one
  // SDL_QuitSubSystem.
  bool joysticks = false;
  bool keyWatch = false;
  // Keyed by SDL's instance id, not by device index, since indices shift as sticks come and go. An
  // unplugged stick keeps its entry until CloseDisplayInput, but DisplayJoysticks no longer lists
  // it.
  std::map<SDL_JoystickID, std::shared_ptr<Port>> opened;
};

// Allocated once and never freed, so the mutex and map remain usable while static destructors run.
Display& D() {
  static Display* d = new Display();
  return *d;
}

// SDL calls this on the thread that adds the event to its queue. It takes no display mutex;
// FeedKey locks the key state itself.
int SDLCALL WatchKeys(void*, SDL_Event* e) {
  // Auto-repeat events are skipped: the key is already down and its state does not change.
  if ((e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) && e->key.repeat == 0) {
    const int dik = DikFromScancode(e->key.keysym.scancode);
    if (dik != 0) FeedKey(dik, e->type == SDL_KEYDOWN);
  }
  // SDL ignores the result of an event watch, so the event stays in the queue for the window code
  // whatever is returned here.
  return 1;
}

// With the display's mutex held.
void StartJoysticks() {
  if (D().joysticks) return;
  // Acquisition follows the cooperative window's focus; SDL must not blank the sticks itself.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SIGINT/SIGTERM keep their default meaning: SDL's handlers would only queue a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On failure the flag stays false, so the next call tries again. The hints above have to be set
  // before this start.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    // No joystick events are queued; ports fetch their state with SDL_JoystickUpdate instead.
    SDL_JoystickEventState(SDL_IGNORE);
    D().joysticks = true;
  }
}

}  // namespace

// Several scancodes may share one key code: SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH both
// give DIK_BACKSLASH and so act on the same state byte. A scancode outside the table gives 0,
// which WatchKeys drops.
int DikFromScancode(int scancode) {
  for (const ScancodeKey& k : kKeys)
    if (k.scancode == scancode) return k.dik;
  return 0;
}

void OpenDisplayInput() {
  std::lock_guard<std::mutex> lock(D().mutex);
  // Without SDL's video subsystem no watch is added and the flag stays false, so a later call can
  // still add it. The flag also prevents a second watch, which would feed every key event twice.
  if (!D().keyWatch && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_AddEventWatch(WatchKeys, nullptr);
    D().keyWatch = true;
  }
  StartJoysticks();
}

void CloseDisplayInput() {
  std::lock_guard<std::mutex> lock(D().mutex);
  if (D().keyWatch) {
    SDL_DelEventWatch(WatchKeys, nullptr);
    D().keyWatch = false;
  }
  // Clears the map before the subsystem stops, so sticks that no device holds are closed while
  // SDL's joystick code is still running.
  D().opened.clear();
  if (D().joysticks) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    D().joysticks = false;
  }
}

std::vector<std::shared_ptr<Port>> DisplayJoysticks() {
  std::lock_guard<std::mutex> lock(D().mutex);
  std::vector<std::shared_ptr<Port>> out;
  // An empty list, not an error, when the subsystem is not started.
  if (!D().joysticks) return out;
  // Lets SDL notice plugged and unplugged sticks before they are counted.
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    auto found = D().opened.find(id);
    if (found == D().opened.end()) {
      SDL_Joystick* joystick = SDL_JoystickOpen(i);
      // A stick that cannot be opened is left out and not remembered, so the next listing tries it
      // again.
      if (!joystick) continue;
      found = D().opened.emplace(id, std::make_shared<SdlJoystick>(joystick, id)).first;
    }
    out.push_back(found->second);
  }
  return out;
}

}  // namespace platform::dinput

namespace platform {

// Starts only the joystick subsystem, with no key watch and no user counted. A later
// OpenDisplayInput finds the flag set and does not start it again.
void PrepareJoysticks() {
  std::lock_guard<std::mutex> lock(dinput::D().mutex);
  dinput::StartJoysticks();
}

}  // namespace platform
