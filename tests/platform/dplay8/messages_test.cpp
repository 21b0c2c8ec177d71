// The peers' messages as read off a connection: whole ones read back as written, and ones whose
// lengths, counts or fields lie refused whole.
#include "platform/dplay8/messages.h"

#include <gtest/gtest.h>

#include "dplay8_helpers.h"

namespace {

namespace dp = platform::dplay8;
using dplay8_test::kApp;

// The payload of a whole frame.
std::vector<uint8_t> PayloadOf(const std::vector<uint8_t>& frame) {
  // The frame must hold at least kHeaderSize bytes, or the range would start past its end. The
  // Decode overloads take what follows the header, so a frame from Encode goes through here first.
  return std::vector<uint8_t>(frame.begin() + dp::kHeaderSize, frame.end());
}

TEST(PeerMessages, ReadBackAsWritten) {
  // The second member's last field is 0, which a roster must carry like any other value.
  const std::vector<dp::Member> roster = {{7, 0x0100007F, 4000}, {9, 0x0100007F, 0}};
  dp::JoinReply reply;
  // An error result does not shorten the message: key, flags and roster are still read back beside
  // it.
  reply.result = DPNERR_INVALIDPASSWORD;
  reply.host = 7;
  reply.self = 9;
  reply.migrate = true;
  reply.key = 0x0123456789ABCDEFull;
  reply.roster = roster;
  dp::JoinReply readReply;
  ASSERT_TRUE(dp::Decode(PayloadOf(dp::Encode(reply)), &readReply));
  EXPECT_EQ(readReply.result, DPNERR_INVALIDPASSWORD);
  EXPECT_EQ(readReply.key, reply.key);
  EXPECT_TRUE(readReply.migrate);
  // migrate is set and this flag is not, so a mix-up of the two between writing and reading would
  // show here.
  EXPECT_FALSE(readReply.requirePassword);
  EXPECT_EQ(readReply.roster, roster);

  dp::JoinRequest join{kApp, u"pw", u"名前", 1234};
  dp::JoinRequest readJoin;
  ASSERT_TRUE(dp::Decode(PayloadOf(dp::Encode(join)), &readJoin));
  EXPECT_EQ(readJoin.application, kApp);
  EXPECT_EQ(readJoin.password, u"pw");
  EXPECT_EQ(readJoin.name, u"名前");
  EXPECT_EQ(readJoin.listenPort, 1234);

  dp::Rejoin rejoin{kApp, 42, 9, 4001};
  dp::Rejoin readRejoin;
  ASSERT_TRUE(dp::Decode(PayloadOf(dp::Encode(rejoin)), &readRejoin));
  EXPECT_EQ(readRejoin.key, 42u);
  EXPECT_EQ(readRejoin.player, 9u);
  EXPECT_EQ(readRejoin.listenPort, 4001);
}

// Payloads that lie, each refused by the reader of its kind.
TEST(PeerMessages, LyingPayloadsAreRefused) {
  // The count is written apart from the entries so that the two can disagree. An entry takes 4 + 4
  // + 2 = 10 bytes, so a count of 3 over two entries asks for 30 bytes where 20 follow.
  auto roster = [](uint16_t count, std::vector<uint32_t> ids) {
    dp::Writer w;
    w.U16(count);
    for (uint32_t id : ids) {
      w.U32(id);
      w.U32(0x0100007F);
      w.U16(1);
    }
    return PayloadOf(w.Frame(dp::kRoster));
  };
  const std::vector<uint8_t> joinPayload =
      PayloadOf(dp::Encode(dp::JoinRequest{kApp, u"", u"a", 0}));
  std::vector<uint8_t> textTooLong = joinPayload;
  // The application's GUID fills bytes 0 to 15, so the count starts at byte 16. It now claims at
  // least 255 units in a payload with one unit of text.
  textTooLong[16] = 0xFF;  // the password's unit count runs past the end
  std::vector<uint8_t> trailing = joinPayload;
  trailing.push_back(0);
  // Decoded unchanged below as the control: it shows that badFlag and cut are refused for their
  // one altered or missing byte.
  const std::vector<uint8_t> replyPayload = PayloadOf(dp::Encode(dp::JoinReply{}));
  std::vector<uint8_t> badFlag = replyPayload;
  badFlag[12] = 2;  // migrate is 0 or 1
  std::vector<uint8_t> cut = replyPayload;
  cut.pop_back();

  dp::Roster r;
  EXPECT_TRUE(dp::Decode(roster(2, {1, 2}), &r));
  EXPECT_FALSE(dp::Decode(roster(3, {1, 2}), &r)) << "count larger than the entries";
  EXPECT_FALSE(dp::Decode(roster(1, {1, 2}), &r)) << "count smaller than the entries";
  EXPECT_FALSE(dp::Decode(roster(2, {5, 5}), &r)) << "a player twice";
  EXPECT_FALSE(dp::Decode(roster(1, {0}), &r)) << "player 0";
  std::vector<uint32_t> many(dp::kMaxRoster + 1);
  // The ids run from 1 and differ, so neither the rule on player 0 nor the one on duplicates can
  // be what refuses this roster. Its size must also fit the 16-bit count, or the cast would turn
  // this into a count mismatch.
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint32_t>(i + 1);
  EXPECT_FALSE(dp::Decode(roster(static_cast<uint16_t>(many.size()), many), &r))
      << "more than a roster holds";
  dp::JoinRequest j;
  EXPECT_FALSE(dp::Decode(textTooLong, &j));
  EXPECT_FALSE(dp::Decode(trailing, &j));
  dp::JoinReply jr;
  EXPECT_TRUE(dp::Decode(replyPayload, &jr));
  EXPECT_FALSE(dp::Decode(badFlag, &jr));
  EXPECT_FALSE(dp::Decode(cut, &jr));
  dp::RegisterRequest reg;
  EXPECT_FALSE(dp::Decode(PayloadOf(dp::Encode(dp::RegisterRequest{kApp, 0})), &reg)) << "port 0";
  dp::Rejoin rejoin;
  EXPECT_FALSE(dp::Decode(PayloadOf(dp::Encode(dp::Rejoin{kApp, 1, 0, 1})), &rejoin)) << "player 0";
}

TEST(PeerMessages, ReceivedBytesAreReadFrameByFrame) {
  std::vector<uint8_t> bytes = dp::Encode(dp::Query{kApp});
  const std::vector<uint8_t> second = dp::Encode(dp::ProbeReply{true});
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Starts out true, so the first check also proves that DecodeReceived clears it.
  bool bad = true;
  EXPECT_EQ(dp::DecodeReceived(bytes.data(), bytes.size(), &bad), 2u);
  EXPECT_FALSE(bad);
  // A frame that has not fully arrived is not an error: the count leaves it out and bad stays
  // false.
  EXPECT_EQ(dp::DecodeReceived(bytes.data(), bytes.size() - 1, &bad), 1u) << "the second is cut";
  EXPECT_FALSE(bad);
  bytes.back() = 7;  // a probe reply's flag out of range
  // The frame is whole this time but its payload is refused. The good frame before it still
  // counts.
  EXPECT_EQ(dp::DecodeReceived(bytes.data(), bytes.size(), &bad), 1u);
  EXPECT_TRUE(bad);
  // A complete frame with an empty payload: four tag bytes, a length of 0 and then the kind, 99,
  // which no reader takes.
  const uint8_t unknown[] = {'H', 'D', 'P', '8', 0, 0, 0, 0, 99};
  EXPECT_EQ(dp::DecodeReceived(unknown, sizeof(unknown), &bad), 0u);
  EXPECT_TRUE(bad);
}

}  // namespace
