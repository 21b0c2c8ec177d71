/*
 * Holds an address as a list of named components with their raw bytes, and builds, edits, copies
 * and reads it. Components come from a URL through BuildFromURLA or one at a time through
 * AddComponent and Put. Both ways fix the type and size of a provider and a port, and Contents
 * relies on that when it copies them out. Names stay unique, as the URL parser refuses a repeated
 * key and Put overwrites the component already there. CreateAddress is registered as the class's
 * factory during static initialisation.
 */
#include "platform/dplay8/address.h"

#include <cstring>
#include <utility>

#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

constexpr size_t kMaxUrl = 1024;
constexpr size_t kMaxComponent = 2048;

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes %XX escapes; false on a broken escape.
bool Unescape(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out->push_back(in[i]);
      continue;
    }
    // Two digits must follow: "%4" at the end of the text fails here, while "%41" gives 4 * 16 + 1
    // = 65, the letter A.
    if (i + 2 >= in.size()) return false;
    const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into a GUID.
bool ParseGuid(const std::string& text, GUID* guid) {
  // 38 is 32 digits, 4 dashes and 2 braces, so the reads through p below stay inside the text.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  const char* p = text.c_str() + 1;
  auto hex = [&](int digits, uint64_t* value) {
    *value = 0;
    for (int i = 0; i < digits; ++i) {
      const int d = HexDigit(*p++);
      if (d < 0) return false;
      *value = *value * 16 + static_cast<uint64_t>(d);
    }
    return true;
  };
  auto dash = [&] { return *p++ == '-'; };
  uint64_t a, b, c, d, e;
  if (!hex(8, &a) || !dash() || !hex(4, &b) || !dash() || !hex(4, &c) || !dash() || !hex(4, &d) ||
      !dash() || !hex(12, &e))
    return false;
  guid->Data1 = static_cast<uint32_t>(a);
  guid->Data2 = static_cast<uint16_t>(b);
  guid->Data3 = static_cast<uint16_t>(c);
  // The last two groups are stored byte by byte, highest first, whatever the machine's byte order:
  // a fourth group of 89AB gives Data4[0] = 0x89 and Data4[1] = 0xAB.
  guid->Data4[0] = static_cast<uint8_t>(d >> 8);
  guid->Data4[1] = static_cast<uint8_t>(d);
  for (int i = 0; i < 6; ++i) guid->Data4[2 + i] = static_cast<uint8_t>(e >> (8 * (5 - i)));
  return true;
}

const Component* Find(const std::vector<Component>& list, const std::u16string& name) {
  for (const Component& c : list)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

// Both constructors add to g_liveAddresses and the destructor subtracts, so a further constructor
// must count too or the balance is lost.
Address::Address() { ++g_liveAddresses; }
Address::Address(std::vector<Component> components) : components_(std::move(components)) {
  ++g_liveAddresses;
}
Address::~Address() { --g_liveAddresses; }

void* Address::FindInterface(REFIID iid) {
  return iid == IID_IDirectPlay8Address ? static_cast<IDirectPlay8Address*>(this) : nullptr;
}

// A replaced component keeps its place in the list. The bytes are copied, so the caller's buffer
// need not outlive the call.
HRESULT Address::Put(std::u16string name, DWORD type, const uint8_t* data, size_t size) {
  for (Component& c : components_) {
    if (c.name == name) {
      c.type = type;
      c.data.assign(data, data + size);
      return S_OK;
    }
  }
  components_.push_back(Component{std::move(name), type, std::vector<uint8_t>(data, data + size)});
  return S_OK;
}

HRESULT Address::BuildFromURLA(CHAR* url) {
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kBuildFromURLA); FAILED(failure))
    return failure;
  if (url == nullptr) return DPNERR_INVALIDPOINTER;
  // Looks at no more than 1025 bytes, enough to tell that a URL is too long without searching on
  // for its terminator.
  const size_t length = strnlen(url, kMaxUrl + 1);
  const size_t header = std::strlen(DPNA_HEADER_A);
  if (length > kMaxUrl || length < header || std::strncmp(url, DPNA_HEADER_A, header) != 0)
    return DPNERR_INVALIDURL;
  std::string body(url + header, length - header);
  if (!body.empty() && body[0] == '/') return DPNERR_INVALIDURL;  // "x-directplay://" is not ours
  body = body.substr(0, body.find('#'));                          // user data is not kept
  std::vector<Component> built;
  size_t at = 0;
  // Pairs are split before unescaping, so a value can hold an escaped separator: "a=x%3By" gives
  // "x;y". One trailing ';' is accepted, because at then equals the size and the loop ends, but an
  // empty pair in the middle has no '=' and fails. An empty body gives an address without
  // components.
  while (at < body.size()) {
    size_t end = body.find(';', at);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(at, end - at);
    at = end + 1;
    const size_t equals = pair.find('=');
    std::string key, value;
    if (equals == std::string::npos || !Unescape(pair.substr(0, equals), &key) ||
        !Unescape(pair.substr(equals + 1), &value) || key.empty())
      return DPNERR_INVALIDURL;
    Component c{Widen(key), DPNA_DATATYPE_STRING, {}};
    if (c.name == DPNA_KEY_PROVIDER) {
      GUID guid;
      if (!ParseGuid(value, &guid)) return DPNERR_INVALIDURL;
      c.type = DPNA_DATATYPE_GUID;
      c.data.resize(sizeof(guid));
      std::memcpy(c.data.data(), &guid, sizeof(guid));
    } else if (c.name == DPNA_KEY_PORT) {
      // With one to five digits stoul can neither throw nor overflow; 70000 passes here and is
      // refused by the range check below.
      if (value.empty() || value.size() > 5 ||
          value.find_first_not_of("0123456789") != std::string::npos)
        return DPNERR_INVALIDURL;
      const DWORD port = static_cast<DWORD>(std::stoul(value));
      if (port > 65535) return DPNERR_INVALIDURL;
      c.type = DPNA_DATATYPE_DWORD;
      c.data.resize(sizeof(port));
      std::memcpy(c.data.data(), &port, sizeof(port));
    } else {
      const std::u16string wide = Widen(value);
      // The terminator is stored too: "ab" takes (2 + 1) * 2 = 6 bytes.
      c.data.resize((wide.size() + 1) * sizeof(char16_t));
      std::memcpy(c.data.data(), wide.c_str(), c.data.size());
    }
    if (Find(built, c.name)) return DPNERR_INVALIDURL;
    built.push_back(std::move(c));
  }
  // Only a URL that parsed to its end replaces the old components; the failures above leave them
  // as they were.
  components_ = std::move(built);
  return S_OK;
}

// The copy gets its own component list, so later changes to one address do not reach the other. An
// injected failure also clears the caller's pointer, if there is one.
HRESULT Address::Duplicate(IDirectPlay8Address** copy) {
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kDuplicate); FAILED(failure)) {
    if (copy) *copy = nullptr;
    return failure;
  }
  if (copy == nullptr) return DPNERR_INVALIDPOINTER;
  *copy = new Address(components_);
  return S_OK;
}

HRESULT Address::AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type) {
  // A null data pointer is accepted only together with size 0.
  if (name == nullptr || (data == nullptr && size != 0)) return DPNERR_INVALIDPOINTER;
  std::u16string key(name);
  if (key.empty() || key.size() > 64 || size > kMaxComponent) return DPNERR_INVALIDPARAM;
  if (key == DPNA_KEY_PORT) {
    if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kAddPort); FAILED(failure))
      return failure;
    if (type != DPNA_DATATYPE_DWORD || size != sizeof(DWORD)) return DPNERR_INVALIDPARAM;
  } else if (key == DPNA_KEY_HOSTNAME) {
    if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kAddHostname); FAILED(failure))
      return failure;
    if (type == DPNA_DATATYPE_STRING_ANSI) {
      // Kept in the one form the peers read: wide, with a terminator.
      const auto* text = static_cast<const char*>(data);
      // The text ends at its first terminator or at size, whichever comes first: "host" with size
      // 5 becomes 4 units and a terminator, 10 bytes.
      const std::u16string wide = Widen(std::string(text, strnlen(text, size)));
      return Put(std::move(key), DPNA_DATATYPE_STRING,
                 reinterpret_cast<const uint8_t*>(wide.c_str()), (wide.size() + 1) * 2);
    }
    if (type != DPNA_DATATYPE_STRING || size < 2 || size % 2 != 0) return DPNERR_INVALIDPARAM;
  } else if (key == DPNA_KEY_PROVIDER) {
    if (type != DPNA_DATATYPE_GUID || size != sizeof(GUID)) return DPNERR_INVALIDPARAM;
  } else if (type < DPNA_DATATYPE_STRING || type > DPNA_DATATYPE_STRING_ANSI) {
    return DPNERR_INVALIDPARAM;
  }
  return Put(std::move(key), type, static_cast<const uint8_t*>(data), size);
}

testing::DirectPlayAddressContents Address::Contents() const {
  testing::DirectPlayAddressContents out;
  if (const Component* c = Find(components_, DPNA_KEY_PROVIDER)) {
    out.hasProvider = true;
    // The stored size is sizeof(GUID) by the checks made on entry; the port below depends on
    // sizeof(DWORD) in the same way.
    std::memcpy(&out.provider, c->data.data(), sizeof(GUID));
  }
  if (const Component* c = Find(components_, DPNA_KEY_PORT)) {
    out.hasPort = true;
    std::memcpy(&out.port, c->data.data(), sizeof(DWORD));
  }
  if (const Component* c = Find(components_, DPNA_KEY_HOSTNAME)) {
    out.hasHostname = true;
    // Up to the first terminator; a value without one is taken whole.
    for (size_t i = 0; i + 1 < c->data.size(); i += 2) {
      char16_t unit;
      std::memcpy(&unit, &c->data[i], sizeof(unit));
      if (unit == 0) break;
      out.hostname.push_back(unit);
    }
  }
  return out;
}

HRESULT CreateAddress(REFIID iid, void** object) {
  if (HRESULT failure = TakeCreateFailure(CLSID_DirectPlay8Address); FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return HandOut(new Address(), iid, object);
}

namespace {
// The comma expression runs the registration for its effect and then gives the constant its value.
const bool g_registered = (RegisterComClass(CLSID_DirectPlay8Address, CreateAddress), true);
}  // namespace

}  // namespace platform::dplay8
