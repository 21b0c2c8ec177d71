/*
 * Turns message structs into whole frames and frame payloads back into structs. An Encode writes
 * its fields through a Writer in a fixed order and the matching Decode reads that same order
 * through a Reader, so the two change together. Rosters, results and flags go through shared
 * helpers, which also hold their limits. DecodeReceived cuts raw bytes into frames and puts each
 * payload through the Decode of its kind, keeping only the verdict.
 */
#include "platform/dplay8/messages.h"

#include <algorithm>

namespace platform::dplay8 {

namespace {

// The count is cut to the limit GetRoster enforces, so what is written here can be read back: of
// 300 members the first 256 go out, and the latest joined are left off.
void PutRoster(Writer& w, const std::vector<Member>& members) {
  const size_t count = std::min(members.size(), kMaxRoster);
  w.U16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    w.U32(members[i].id);
    w.U32(members[i].address);
    w.U16(members[i].port);
  }
}

// A roster names each player once, and no player 0.
bool GetRoster(Reader& r, std::vector<Member>* members) {
  uint16_t count = 0;
  // Checked before any member is read, which also bounds the duplicate search below to 256 * 255 /
  // 2 = 32640 comparisons.
  if (!r.U16(&count) || count > kMaxRoster) return false;
  members->clear();
  for (uint16_t i = 0; i < count; ++i) {
    Member m;
    // On a refusal *members keeps the players read so far, so a caller may use it only after true.
    if (!r.U32(&m.id) || !r.U32(&m.address) || !r.U16(&m.port) || m.id == 0) return false;
    for (const Member& seen : *members)
      if (seen.id == m.id) return false;
    members->push_back(m);
  }
  return true;
}

bool GetResult(Reader& r, HRESULT* result) {
  uint32_t v = 0;
  if (!r.U32(&v)) return false;
  *result = static_cast<HRESULT>(v);
  return true;
}

// Takes only the two values Encode writes, 0 and 1; a byte of 2 is refused rather than read as
// true.
bool GetFlag(Reader& r, bool* flag) {
  uint8_t v = 0;
  if (!r.U8(&v) || v > 1) return false;
  *flag = v != 0;
  return true;
}

}  // namespace

std::vector<uint8_t> Encode(const JoinRequest& m) {
  Writer w;
  w.Guid(m.application);
  w.Text(m.password);
  w.Text(m.name);
  w.U16(m.listenPort);
  return w.Frame(kJoin);
}

std::vector<uint8_t> Encode(const JoinReply& m) {
  Writer w;
  w.U32(static_cast<uint32_t>(m.result));
  w.U32(m.host);
  w.U32(m.self);
  w.U8(m.migrate ? 1 : 0);
  w.U8(m.requirePassword ? 1 : 0);
  w.U64(m.key);
  PutRoster(w, m.roster);
  return w.Frame(kJoinReply);
}

std::vector<uint8_t> Encode(const RegisterRequest& m) {
  Writer w;
  w.Guid(m.application);
  w.U16(m.port);
  return w.Frame(kRegister);
}

std::vector<uint8_t> Encode(const Query& m) {
  Writer w;
  w.Guid(m.application);
  return w.Frame(kQuery);
}

std::vector<uint8_t> Encode(const QueryReply& m) {
  Writer w;
  w.U16(m.port);
  return w.Frame(kQueryReply);
}

std::vector<uint8_t> Encode(const Roster& m) {
  Writer w;
  PutRoster(w, m.members);
  return w.Frame(kRoster);
}

std::vector<uint8_t> Encode(const Rejoin& m) {
  Writer w;
  w.Guid(m.application);
  w.U64(m.key);
  w.U32(m.player);
  w.U16(m.listenPort);
  return w.Frame(kRejoin);
}

std::vector<uint8_t> Encode(const RejoinReply& m) {
  Writer w;
  w.U32(static_cast<uint32_t>(m.result));
  w.U32(m.host);
  PutRoster(w, m.roster);
  return w.Frame(kRejoinReply);
}

std::vector<uint8_t> Encode(const Probe& m) {
  Writer w;
  w.Guid(m.application);
  return w.Frame(kProbe);
}

std::vector<uint8_t> Encode(const ProbeReply& m) {
  Writer w;
  w.U8(m.hosts ? 1 : 0);
  return w.Frame(kProbeReply);
}

// The frame kind is the whole message, so the reader expects an empty payload.
std::vector<uint8_t> EncodeRegisterReply() { return Writer().Frame(kRegisterReply); }

// Fields land in *m as they are read and the first failure ends the chain, so after false *m may
// be half filled and must not be used.
bool Decode(const std::vector<uint8_t>& payload, JoinRequest* m) {
  Reader r(payload);
  return r.Guid(&m->application) && r.Text(&m->password) && r.Text(&m->name) &&
         r.U16(&m->listenPort) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, JoinReply* m) {
  Reader r(payload);
  return GetResult(r, &m->result) && r.U32(&m->host) && r.U32(&m->self) &&
         GetFlag(r, &m->migrate) && GetFlag(r, &m->requirePassword) && r.U64(&m->key) &&
         GetRoster(r, &m->roster) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, RegisterRequest* m) {
  Reader r(payload);
  // Port 0 is refused because a QueryReply uses 0 for an application nobody hosts.
  return r.Guid(&m->application) && r.U16(&m->port) && r.AtEnd() && m->port != 0;
}

bool Decode(const std::vector<uint8_t>& payload, Query* m) {
  Reader r(payload);
  return r.Guid(&m->application) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, QueryReply* m) {
  Reader r(payload);
  // Unlike in a RegisterRequest, port 0 is a valid answer here.
  return r.U16(&m->port) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, Roster* m) {
  Reader r(payload);
  return GetRoster(r, &m->members) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, Rejoin* m) {
  Reader r(payload);
  // Player 0 is refused as in a roster: 0 is the id a refused joiner gets, not a player's.
  return r.Guid(&m->application) && r.U64(&m->key) && r.U32(&m->player) && r.U16(&m->listenPort) &&
         r.AtEnd() && m->player != 0;
}

bool Decode(const std::vector<uint8_t>& payload, RejoinReply* m) {
  Reader r(payload);
  return GetResult(r, &m->result) && r.U32(&m->host) && GetRoster(r, &m->roster) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, Probe* m) {
  Reader r(payload);
  return r.Guid(&m->application) && r.AtEnd();
}

bool Decode(const std::vector<uint8_t>& payload, ProbeReply* m) {
  Reader r(payload);
  return GetFlag(r, &m->hosts) && r.AtEnd();
}

namespace {

// Decodes into a temporary that is thrown away; only whether the payload was sound is kept.
template <typename M>
bool Reads(const std::vector<uint8_t>& payload) {
  M m;
  return Decode(payload, &m);
}

// A new frame kind needs its case here, or DecodeReceived calls its frames bad; a kind outside the
// enum ends at the false below.
bool ReadsAs(FrameKind kind, const std::vector<uint8_t>& payload) {
  switch (kind) {
    case kJoin: return Reads<JoinRequest>(payload);
    case kJoinReply: return Reads<JoinReply>(payload);
    case kRegister: return Reads<RegisterRequest>(payload);
    case kQuery: return Reads<Query>(payload);
    case kQueryReply: return Reads<QueryReply>(payload);
    case kRoster: return Reads<Roster>(payload);
    case kRejoin: return Reads<Rejoin>(payload);
    case kRejoinReply: return Reads<RejoinReply>(payload);
    case kProbe: return Reads<Probe>(payload);
    case kProbeReply: return Reads<ProbeReply>(payload);
    case kRegisterReply: return payload.empty();
  }
  return false;
}

}  // namespace

size_t DecodeReceived(const uint8_t* data, size_t size, bool* bad) {
  *bad = false;
  // A copy, because TakeFrame takes frames off the front of the buffer it is given and the
  // caller's bytes are const.
  std::vector<uint8_t> buffer(data, data + size);
  size_t read = 0;
  for (;;) {
    FrameKind kind{};
    std::vector<uint8_t> payload;
    const Take take = TakeFrame(&buffer, &kind, &payload);
    // An unfinished frame at the end is not an error: two whole frames and half of a third return
    // 2 with *bad false.
    if (take == Take::kNeedMore) return read;
    if (take == Take::kBad || !ReadsAs(kind, payload)) {
      *bad = true;
      return read;
    }
    ++read;
  }
}

}  // namespace platform::dplay8
