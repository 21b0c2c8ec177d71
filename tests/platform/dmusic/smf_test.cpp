// The Standard MIDI File reader: what it takes, in which order the events come out, the tempo
// map and music time, and the files it refuses.
#include <gtest/gtest.h>

#include "platform/dmusic/smf.h"
#include "tests/platform/dmusic/smf_bytes.h"

namespace {

using namespace smf_test;
using platform::dmusic::ReadSmf;
using platform::dmusic::SmfEvent;
using platform::dmusic::SmfSong;

// Builds small MIDI files in memory with the smf_bytes.h helpers, parses them and compares the
// resulting SmfSong with values worked out by hand. Read hands ReadSmf the buffer's pointer and
// size and returns its verdict; the tests look at events, tempos and length only after a true
// result. Times are expected in music time, 768 to the quarter note, whatever division the file
// declares.
bool Read(const Bytes& b, SmfSong* song) { return ReadSmf(b.data(), b.size(), song); }

// Keeps song order, so one comparison checks both the order of the events and the status filled in
// under running status.
std::vector<std::uint8_t> Statuses(const SmfSong& s) {
  std::vector<std::uint8_t> out;
  for (const SmfEvent& e : s.events) out.push_back(e.status);
  return out;
}

TEST(SmfReader, RunningStatusSysexAndMusicTime) {
  Bytes track;
  Append(track, Ev(0, {0xC0, 5}));  // program change: one data byte
  Append(track, Ev(0, {0x90, 60, 100}));
  Append(track, Ev(48, {62, 90}));                 // running status: another note on
  Append(track, Ev(0, {0xF0, 0x03, 1, 2, 0xF7}));  // sysex, skipped; it ends the running status
  Append(track, Ev(48, {0x80, 60, 0}));
  Append(track, Ev(0, {0xFF, 0x01, 0x02, 'h', 'i'}));  // text meta, skipped
  Append(track, End(96));
  SmfSong song;
  ASSERT_TRUE(Read(File(0, kDivision, {track}), &song));
  // The sysex, the text meta and the end mark leave no event, but the end mark's delta of 96 still
  // counts towards the length.
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(Statuses(song), (std::vector<std::uint8_t>{0xC0, 0x90, 0x90, 0x80}));
  EXPECT_EQ(song.events[0].data1, 5);
  EXPECT_EQ(song.events[2].data1, 62);
  EXPECT_EQ(song.events[2].data2, 90);
  // 96 ticks a quarter become 768: ticks × 8.
  EXPECT_EQ(song.events[2].time, 384);
  EXPECT_EQ(song.events[3].time, 768);
  EXPECT_EQ(song.length, 1536);
  // With no tempo event in the file the map still has one entry, MIDI's default of 120 beats a
  // minute.
  ASSERT_EQ(song.tempos.size(), 1u);
  EXPECT_EQ(song.tempos[0].microsPerQuarter, 500000u);
}

TEST(SmfReader, FormatOneMergesByTimeThenTrackAndKeepsTheTempoMap) {
  Bytes conductor;
  Append(conductor, Tempo(0, 600000));
  Append(conductor, Tempo(240, 300000));  // 240 ticks of division 120: two quarters
  Append(conductor, End(0));
  Bytes a, b;
  Append(a, Ev(120, {0x91, 60, 1}));
  Append(a, Ev(120, {0x91, 61, 1}));
  Append(a, End(0));
  Append(b, Ev(0, {0x92, 70, 1}));
  Append(b, Ev(120, {0x92, 71, 1}));
  // This track ends last, at tick 120 + 360 = 480 or four quarters, and so sets the song's length;
  // the others end at tick 240.
  Append(b, End(360));
  SmfSong song;
  ASSERT_TRUE(Read(File(1, 120, {conductor, a, b}), &song));
  // A tick is worth 768 / 120 = 6.4 units here, so tick 120 lands on 768. Keys 60 and 71 share
  // that time, and 60 goes first because its track comes earlier in the file.
  struct Expected {
    std::int32_t time;
    std::uint8_t key;
  } expected[] = {{0, 70}, {768, 60}, {768, 71}, {1536, 61}};
  ASSERT_EQ(song.events.size(), std::size(expected));
  for (std::size_t i = 0; i < song.events.size(); ++i) {
    EXPECT_EQ(song.events[i].time, expected[i].time) << i;
    EXPECT_EQ(song.events[i].data1, expected[i].key) << i;
  }
  ASSERT_EQ(song.tempos.size(), 2u);
  EXPECT_EQ(song.tempos[0].time, 0);
  EXPECT_EQ(song.tempos[0].microsPerQuarter, 600000u);
  EXPECT_EQ(song.tempos[1].time, 1536);
  EXPECT_EQ(song.tempos[1].microsPerQuarter, 300000u);
  EXPECT_EQ(song.length, 768 * 4);
}

TEST(SmfReader, RefusesMalformedFiles) {
  const Bytes good = Scale(2);
  SmfSong song;
  // The whole scale has to read, or the case that cuts three bytes off it would prove nothing.
  ASSERT_TRUE(Read(good, &song));
  Bytes noEnd;
  Append(noEnd, Ev(0, {0x90, 60, 1}));
  Bytes truncatedEvent;
  Append(truncatedEvent, Ev(0, {0x90, 60}));
  Bytes strayData;
  Append(strayData, Ev(0, {60, 1}));
  Append(strayData, End(0));
  Bytes longMeta;
  Append(longMeta, Ev(0, {0xFF, 0x01, 0x20, 'x'}));
  // Each 0xFF announces another byte, so this delta takes five bytes where the format allows four.
  // A proper end mark, FF 2F 00, follows, which leaves the delta as the only reason to refuse.
  const Bytes hugeVlq = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00};
  Bytes trackLies = Header(0, 1, kDivision);
  Append(trackLies, Chunk("MTrk", End(0), 400));
  Bytes headerLies = Chunk("MThd", {0, 0, 0, 1, 0, 96}, 64);
  Append(headerLies, Chunk("MTrk", End(0)));
  Bytes missingTrack = Header(1, 2, kDivision);
  Append(missingTrack, Chunk("MTrk", End(0)));
  const struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 0, 0}},
      {"cut inside the track", Bytes(good.begin(), good.end() - 3)},
      {"track without its end", File(0, kDivision, {noEnd})},
      {"event cut short", File(0, kDivision, {truncatedEvent})},
      {"data byte with no status", File(0, kDivision, {strayData})},
      {"meta longer than the track", File(0, kDivision, {longMeta})},
      {"five-byte delta", File(0, kDivision, {hugeVlq})},
      {"track chunk longer than the file", trackLies},
      {"header chunk longer than the file", headerLies},
      {"fewer tracks than announced", missingTrack},
      {"format 2", File(2, kDivision, {End(0)})},
      {"format 0 with two tracks", File(0, kDivision, {End(0), End(0)})},
      {"SMPTE division", File(0, 0xE728, {End(0)})},
      {"division 0", File(0, 0, {End(0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Read(c.bytes, &song));
  }
}

TEST(SmfReader, SkipsUnknownChunksAndTakesAnEmptyTrack) {
  Bytes bytes = Header(0, 1, kDivision);
  Append(bytes, Chunk("XFIH", {1, 2, 3}));
  Append(bytes, Chunk("MTrk", End(0)));
  SmfSong song;
  ASSERT_TRUE(Read(bytes, &song));
  EXPECT_TRUE(song.events.empty());
  // Even with no events and the end at tick 0, the length is 1 and not 0.
  EXPECT_EQ(song.length, 1);
}

}  // namespace
