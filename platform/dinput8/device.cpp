// Devices: data formats, cooperative levels and acquisition, properties, reads.
#include "platform/dinput8/device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32_window.h"

namespace platform::dinput {

namespace {

constexpr DWORD kTypeBits = 0xFF;
constexpr DWORD kAnyInstance = 0xFFFF;

DWORD ObjectId(const HardwareObject& o) { return o.typeFlags | DIDFT_MAKEINSTANCE(o.instance); }

bool IsAxis(const HardwareObject& o) { return (o.typeFlags & DIDFT_AXIS) != 0; }

// DIDFT_ALL is zero, so a request with no type bits matches every object. Otherwise one shared bit
// is enough, which lets DIDFT_AXIS or DIDFT_BUTTON cover both of their kinds.
bool TypeMatches(DWORD wanted, const HardwareObject& o) {
  const DWORD bits = wanted & kTypeBits;
  return bits == DIDFT_ALL || (o.typeFlags & bits) != 0;
}

// Byte size of a format field: buttons are bytes, axes and hats double words.
DWORD FieldSize(DWORD type) {
  const DWORD bits = type & kTypeBits;
  return (bits & (DIDFT_AXIS | DIDFT_POV)) == 0 && (bits & DIDFT_BUTTON) != 0 ? 1 : 4;
}

// Hardware position -32768..32767 onto [minimum, maximum], the ends exactly.
LONG ScaleAxis(int32_t position, LONG minimum, LONG maximum) {
  const int64_t span = static_cast<int64_t>(maximum) - minimum;
  // The position is shifted to 0..65535 and scaled in 64 bits, since the product can exceed 32.
  // With a range of -1000 to 1000, position 0 gives 32768 * 2000 / 65535 = 1000, hence 0.
  return static_cast<LONG>(minimum + (static_cast<int64_t>(position) + 32768) * span / 65535);
}

}  // namespace

// Holds a reference on the parent for its whole life and shares the port, which also records the
// exclusive owner. Axis ranges start from what the port reports and stay until SetProperty changes
// them.
Device::Device(IUnknown* parent, std::shared_ptr<Port> port)
    : parent_(parent), port_(std::move(port)) {
  parent_->AddRef();
  for (int i = 0; i < kMaxAxes; ++i) port_->AxisRange(i, &rangeMin_[i], &rangeMax_[i]);
}

Device::~Device() {
  // Must come before the port is let go, because Drop clears this device from the port's
  // exclusiveOwner; otherwise the port would keep a dangling pointer.
  Drop();
  port_.reset();
  parent_->Release();
}

void* Device::FindInterface(REFIID iid) {
  if (iid == IID_IDirectInputDevice8A) return static_cast<IDirectInputDevice8A*>(this);
  return nullptr;
}

// Fills the full structure whatever dwSize says, so info must point to a complete
// DIDEVICEINSTANCEA. The size is saved first because the memset wipes it. The low byte of
// dwDevType is the type and the next byte the subtype.
void Device::Describe(const Port& port, DIDEVICEINSTANCEA* info) {
  const DWORD size = info->dwSize;
  std::memset(info, 0, sizeof(*info));
  info->dwSize = size;
  info->guidInstance = port.InstanceGuid();
  info->guidProduct = port.ProductGuid();
  info->dwDevType = port.IsKeyboard() ? DI8DEVTYPE_KEYBOARD | (4u << 8)
                                      : DI8DEVTYPE_JOYSTICK | (2u << 8) | DIDEVTYPE_HID;
  std::snprintf(info->tszInstanceName, sizeof(info->tszInstanceName), "%s", port.Name().c_str());
  std::snprintf(info->tszProductName, sizeof(info->tszProductName), "%s", port.Name().c_str());
}

HRESULT Device::GetCapabilities(LPDIDEVCAPS caps) {
  if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
  std::memset(caps, 0, sizeof(*caps));
  caps->dwSize = sizeof(DIDEVCAPS);
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  Describe(*port_, &info);
  caps->dwDevType = info.dwDevType;
  if (port_->Attached()) caps->dwFlags |= DIDC_ATTACHED;
  if (port_->IsKeyboard()) {
    // Every object of a keyboard is counted as a button.
    caps->dwButtons = static_cast<DWORD>(port_->Objects().size());
  } else {
    caps->dwFlags |= DIDC_POLLEDDATAFORMAT;
    caps->dwAxes = static_cast<DWORD>(port_->AxisCount());
    caps->dwButtons = static_cast<DWORD>(port_->ButtonCount());
    caps->dwPOVs = static_cast<DWORD>(port_->HatCount());
  }
  return DI_OK;
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  // The callback may release the caller's reference; this one keeps the device alive.
  AddRef();
  const auto& objects = port_->Objects();
  for (size_t i = 0; i < objects.size(); ++i) {
    const HardwareObject& o = objects[i];
    if (!TypeMatches(flags, o)) continue;
    DIDEVICEOBJECTINSTANCEA info{};
    info.dwSize = sizeof(info);
    info.guidType = *o.type;
    info.dwOfs = o.nativeOffset;
    // Once a data format is set, a bound object reports its offset in the caller's structure; an
    // unbound one keeps its native offset.
    for (const Binding& b : bindings_)
      if (b.object == i) info.dwOfs = b.offset;
    info.dwType = ObjectId(o);
    info.dwFlags = IsAxis(o) ? DIDOI_ASPECTPOSITION : 0;
    std::snprintf(info.tszName, sizeof(info.tszName), "%s", o.name);
    if (callback(&info, ref) == DIENUM_STOP) break;
  }
  Release();
  return DI_OK;
}

// Turns a property header into an index into the port's objects, or -1. An id needs at least one
// type bit and an exact instance. An offset is looked up in the bindings, so it finds nothing
// until SetDataFormat has succeeded.
int Device::PropertyObject(const DIPROPHEADER& header) const {
  const auto& objects = port_->Objects();
  if (header.dwHow == DIPH_BYID) {
    for (size_t i = 0; i < objects.size(); ++i)
      if (TypeMatches(header.dwObj, objects[i]) && (header.dwObj & kTypeBits) != 0 &&
          DIDFT_GETINSTANCE(header.dwObj) == objects[i].instance)
        return static_cast<int>(i);
  } else if (header.dwHow == DIPH_BYOFFSET) {
    for (const Binding& b : bindings_)
      if (b.offset == header.dwObj) return static_cast<int>(b.object);
  }
  return -1;
}

HRESULT Device::GetProperty(REFGUID property, LPDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_BUFFERSIZE) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = bufferSize_;
    return DI_OK;
  }
  if (property == DIPROP_RANGE) {
    // Ranges are kept per axis, so there is no single answer for the whole device.
    if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHow == DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    const int index = PropertyObject(*header);
    if (index < 0) return DIERR_OBJECTNOTFOUND;
    const HardwareObject& o = port_->Objects()[static_cast<size_t>(index)];
    if (!IsAxis(o)) return DIERR_UNSUPPORTED;
    auto* range = reinterpret_cast<DIPROPRANGE*>(header);
    // An axis's instance number doubles as its index in the range arrays and, in Format, in the
    // snapshot's axes.
    range->lMin = rangeMin_[o.instance];
    range->lMax = rangeMax_[o.instance];
    return DI_OK;
  }
  return DIERR_UNSUPPORTED;
}

HRESULT Device::SetProperty(REFGUID property, LPCDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_BUFFERSIZE) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE || header->dwObj)
      return DIERR_INVALIDPARAM;
    // The size is fixed while acquired; a change also discards the queued events.
    if (acquired_) return DIERR_ACQUIRED;
    bufferSize_ = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    buffer_.clear();
    return DI_OK;
  }
  if (property == DIPROP_RANGE) {
    if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    // Equal ends are accepted; the axis then always reads that one value.
    if (range->lMin > range->lMax) return DIERR_INVALIDPARAM;
    // Addressing the whole device sets the same range on all axis slots, including those the
    // hardware does not use.
    if (header->dwHow == DIPH_DEVICE) {
      if (header->dwObj) return DIERR_INVALIDPARAM;
      for (int i = 0; i < kMaxAxes; ++i) {
        rangeMin_[i] = range->lMin;
        rangeMax_[i] = range->lMax;
      }
      return DI_OK;
    }
    const int index = PropertyObject(*header);
    if (index < 0) return DIERR_OBJECTNOTFOUND;
    const HardwareObject& o = port_->Objects()[static_cast<size_t>(index)];
    if (!IsAxis(o)) return DIERR_UNSUPPORTED;
    rangeMin_[o.instance] = range->lMin;
    rangeMax_[o.instance] = range->lMax;
    return DI_OK;
  }
  return DIERR_UNSUPPORTED;
}

// Matches each field of the caller's structure to a hardware object. The bindings are built in a
// local list and stored only after every field has passed, so a rejected format leaves the earlier
// one in force.
HRESULT Device::SetDataFormat(LPCDIDATAFORMAT format) {
  if (!format || format->dwSize != sizeof(DIDATAFORMAT) ||
      format->dwObjSize != sizeof(DIOBJECTDATAFORMAT) || (format->dwNumObjs && !format->rgodf) ||
      format->dwDataSize % 4 != 0)
    return DIERR_INVALIDPARAM;
  if (acquired_) return DIERR_ACQUIRED;
  const auto& objects = port_->Objects();
  // Each object serves at most one field. Two fields asking for any button therefore get the first
  // and second buttons, in the port's order.
  std::vector<bool> used(objects.size(), false);
  std::vector<Binding> bindings;
  for (DWORD k = 0; k < format->dwNumObjs; ++k) {
    const DIOBJECTDATAFORMAT& f = format->rgodf[k];
    const DWORD size = FieldSize(f.dwType);
    // A button may sit at any byte, while axes and hats need an offset that is a multiple of four.
    if (f.dwOfs % size != 0 || f.dwOfs + size > format->dwDataSize) return DIERR_INVALIDPARAM;
    const DWORD aspect = f.dwFlags & DIDOI_ASPECTMASK;
    const DWORD instance = DIDFT_GETINSTANCE(f.dwType);
    int found = -1;
    // The hardware reports positions only: velocity, acceleration and force find no object.
    if (aspect == 0 || aspect == DIDOI_ASPECTPOSITION) {
      for (size_t i = 0; i < objects.size() && found < 0; ++i) {
        const HardwareObject& o = objects[i];
        // A null pguid accepts any object type; the type bits must still match.
        if (used[i] || (f.pguid && *f.pguid != *o.type) || !TypeMatches(f.dwType, o)) continue;
        if (instance != kAnyInstance && instance != o.instance) continue;
        found = static_cast<int>(i);
      }
    }
    if (found < 0) {
      // Only optional fields may go without an object. They get no binding and read as zero, apart
      // from hats, which are handled below.
      if (!(f.dwType & DIDFT_OPTIONAL)) return DIERR_INVALIDPARAM;
      continue;
    }
    used[static_cast<size_t>(found)] = true;
    bindings.push_back(Binding{static_cast<size_t>(found), f.dwOfs});
  }
  // A hat the hardware lacks reads centred.
  centredPovs_.clear();
  for (DWORD k = 0; k < format->dwNumObjs; ++k) {
    const DIOBJECTDATAFORMAT& f = format->rgodf[k];
    const bool bound = std::any_of(bindings.begin(), bindings.end(),
                                   [&](const Binding& b) { return b.offset == f.dwOfs; });
    // Remembered because the zero left by clearing the caller's structure would mean a hat pushed
    // up, not one at rest.
    if (!bound && (f.dwType & kTypeBits) == DIDFT_POV) centredPovs_.push_back(f.dwOfs);
  }
  bindings_ = std::move(bindings);
  dataSize_ = format->dwDataSize;
  hasFormat_ = true;
  // Queued events carry offsets of the old format, so they are discarded.
  buffer_.clear();
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD foreground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  // Exactly one flag of each pair must be given: neither or both is an error.
  if (exclusive == 0 || exclusive == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || foreground == 0 ||
      foreground == (DISCL_FOREGROUND | DISCL_BACKGROUND))
    return DIERR_INVALIDPARAM;
  if (port_->IsKeyboard() && exclusive == DISCL_EXCLUSIVE && foreground == DISCL_BACKGROUND)
    return DIERR_UNSUPPORTED;
  // A background, non-exclusive device needs no window, so a null handle passes here.
  if ((flags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) && !IsWindow(hwnd)) return E_HANDLE;
  if (acquired_) return DIERR_ACQUIRED;
  window_ = hwnd;
  cooperation_ = flags;
  return DI_OK;
}

HRESULT Device::GetDeviceInfo(LPDIDEVICEINSTANCEA info) {
  if (!info || info->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
  Describe(*port_, info);
  return DI_OK;
}

// Common end of an acquisition, reached from Unacquire, the destructor, a failed read and
// StillAcquired. Exclusive ownership is cleared only if this device holds it, and unread events
// are lost.
void Device::Drop() {
  acquired_ = false;
  if (port_ && port_->exclusiveOwner == this) port_->exclusiveOwner = nullptr;
  buffer_.clear();
  overflow_ = false;
}

// Loss of focus or of the hardware is noticed here, when a method asks, and not at the moment it
// happens. The first call after a loss drops the acquisition and returns DIERR_INPUTLOST; later
// ones see acquired_ false and return DIERR_NOTACQUIRED until Acquire succeeds.
bool Device::StillAcquired() {
  if (!acquired_) return false;
  const bool background = (cooperation_ & DISCL_FOREGROUND) && GetForegroundWindow() != window_;
  if (background || !port_->Attached()) {
    Drop();
    return false;
  }
  return true;
}

HRESULT Device::Acquire() {
  if (!hasFormat_) return DIERR_INVALIDPARAM;
  // A stale acquisition is dropped by StillAcquired, and the call then goes on to acquire afresh.
  if (acquired_ && StillAcquired()) return DI_NOEFFECT;
  if (!port_->Attached()) return DIERR_UNPLUGGED;
  if ((cooperation_ & DISCL_FOREGROUND) && GetForegroundWindow() != window_)
    return DIERR_OTHERAPPHASPRIO;
  if (port_->exclusiveOwner && port_->exclusiveOwner != this) return DIERR_OTHERAPPHASPRIO;
  if (cooperation_ & DISCL_EXCLUSIVE) port_->exclusiveOwner = this;
  acquired_ = true;
  buffer_.clear();
  overflow_ = false;
  // Starts reading after the newest key event, so keys pressed before acquisition are not
  // delivered.
  consumed_ = LatestKeySerial();
  return DI_OK;
}

HRESULT Device::Unacquire() {
  if (!acquired_) return DI_NOEFFECT;
  Drop();
  return DI_OK;
}

HRESULT Device::Poll() {
  if (!acquired_) return DIERR_NOTACQUIRED;
  if (!StillAcquired()) return DIERR_INPUTLOST;
  if (port_->IsKeyboard()) return DI_NOEFFECT;
  port_->Poll();
  return DI_OK;
}

// Turns one object's raw state into the value the caller sees: 0x80 or 0 for keys and buttons, the
// hat value unchanged, an axis scaled to its range. Keys are tested first because they have their
// own array in the snapshot. That test compares addresses, so o.type must point at GUID_Key
// itself.
DWORD Device::Format(const HardwareObject& o, const Snapshot& s) const {
  if (o.type == &GUID_Key) return s.keys[o.instance] ? 0x80 : 0;
  if (o.typeFlags & DIDFT_BUTTON) return s.buttons[o.instance] ? 0x80 : 0;
  if (o.typeFlags & DIDFT_POV) return s.povs[o.instance];
  return static_cast<DWORD>(
      ScaleAxis(s.axes[o.instance], rangeMin_[o.instance], rangeMax_[o.instance]));
}

HRESULT Device::GetDeviceState(DWORD cbData, LPVOID data) {
  if (!data || !hasFormat_ || cbData != dataSize_) return DIERR_INVALIDPARAM;
  if (!acquired_) return DIERR_NOTACQUIRED;
  if (!StillAcquired()) return DIERR_INPUTLOST;
  Snapshot s;
  std::memset(&s, 0, sizeof(s));
  // A failed read ends the acquisition, and the caller's data stays untouched.
  if (!port_->Read(&s)) {
    Drop();
    return DIERR_INPUTLOST;
  }
  auto* bytes = static_cast<uint8_t*>(data);
  // The order matters: zero everything, centre the missing hats, then write the bound objects.
  // Optional fields without hardware keep the zero.
  std::memset(bytes, 0, cbData);
  for (DWORD offset : centredPovs_) std::memcpy(bytes + offset, &kPovCentred, 4);
  const auto& objects = port_->Objects();
  for (const Binding& b : bindings_) {
    const HardwareObject& o = objects[b.object];
    const DWORD value = Format(o, s);
    if (o.typeFlags & DIDFT_BUTTON)
      bytes[b.offset] = static_cast<uint8_t>(value);
    else
      std::memcpy(bytes + b.offset, &value, 4);
  }
  return DI_OK;
}

// Moves new key events into buffer_ when GetDeviceData asks for them; other devices produce none.
// consumed_ advances past all fetched events, so those skipped or dropped here do not come back.
void Device::CollectEvents() {
  if (!port_->IsKeyboard()) return;
  std::vector<KeyEvent> events;
  bool lost = false;
  consumed_ = KeyEventsAfter(consumed_, &events, &lost);
  if (lost) overflow_ = true;
  const auto& objects = port_->Objects();
  for (const KeyEvent& e : events) {
    const Binding* binding = nullptr;
    // For key objects the instance number is the key code. Keys outside the data format are
    // skipped and take no room in the buffer.
    for (const Binding& b : bindings_)
      if (objects[b.object].instance == e.key) binding = &b;
    if (!binding) continue;
    // A full buffer keeps the oldest events: with a size of 2 and three events, the first two
    // stay, the third is dropped and the overflow is noted.
    if (buffer_.size() >= bufferSize_) {
      overflow_ = true;
      continue;
    }
    buffer_.push_back(
        DIDEVICEOBJECTDATA{binding->offset, e.down ? 0x80u : 0u, e.time, e.sequence, 0});
  }
}

HRESULT Device::GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                              DWORD flags) {
  if (!inOut || cbObjectData != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
  if (!hasFormat_ || bufferSize_ == 0) return DIERR_NOTBUFFERED;
  if (!acquired_) return DIERR_NOTACQUIRED;
  if (!StillAcquired()) return DIERR_INPUTLOST;
  CollectEvents();
  // Taken before the flag is cleared below, so an overflow is reported by the call that removes
  // the events. DI_BUFFEROVERFLOW is a success code and events are still returned with it.
  const HRESULT result = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
  size_t count = buffer_.size();
  // A null data pointer with INFINITE covers the whole buffer: it flushes all events, or with
  // DIGDD_PEEK only counts them. In other cases the caller's count is the limit.
  if (data || *inOut != INFINITE) count = std::min<size_t>(count, *inOut);
  if (data) std::copy(buffer_.begin(), buffer_.begin() + static_cast<long>(count), data);
  // Peeking leaves both the events and the overflow flag for the next call.
  if (!(flags & DIGDD_PEEK)) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(count));
    overflow_ = false;
  }
  *inOut = static_cast<DWORD>(count);
  return result;
}

}  // namespace platform::dinput
