// The show options' block after the payload: what it holds and every way it is
// ignored.
#include "payload/show_options_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diascope {
namespace {

std::vector<uint8_t> Block(std::vector<uint8_t> fields, uint8_t version = kShowOptionsVersion) {
  std::vector<uint8_t> out = {'D', 's', 'O', 'p', version, uint8_t(fields.size()), uint8_t(fields.size() >> 8)};
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

// An empty optional means the whole block was ignored; a value means it held, even if single
// fields fell back to their defaults.
std::optional<ShowOptions> Parse(const std::vector<uint8_t>& bytes) { return ParseShowOptions(bytes.data(), bytes.size()); }

// Goes through all 48 combinations (2 x 3 x 2 x 2 x 2), so a field written under another's id or
// with another's value shows up in at least one of them.
TEST(ShowOptionsBlock, RoundTripsEveryPlacementMonitorModeMotionRandomOrderAndPairs) {
  for (Placement placement : {Placement::kClassic, Placement::kWhole}) {
    for (MonitorMode monitors : {MonitorMode::kPrimary, MonitorMode::kSame, MonitorMode::kEach}) {
      for (Motion motion : {Motion::kClassic, Motion::kSmooth}) {
        for (RandomOrder order : {RandomOrder::kClassic, RandomOrder::kShuffle}) {
          for (bool pairs : {false, true}) {
            const ShowOptions options{placement, monitors, motion, order, pairs};
            std::vector<uint8_t> bytes = FormatShowOptions(options);
            EXPECT_EQ(Parse(bytes), options);
            // What follows the block (a signature) is not read as part of it.
            bytes.insert(bytes.end(), 300, 0xAB);
            // The parser has to stop at the block's own length. Read on as fields, the 300 bytes
            // would be id 171 with size 171, taking 173 bytes, and then a second such field with
            // only 127 bytes left for it.
            EXPECT_EQ(Parse(bytes), options);
          }
        }
      }
    }
  }
}

TEST(ShowOptionsBlock, CaptionAndClockFieldsRoundTripAndAShowWithoutThemKeepsItsBytes) {
  for (CaptionSource caption : {CaptionSource::kText, CaptionSource::kDate, CaptionSource::kName}) {
    for (CaptionCorner corner : {CaptionCorner::kBottomRight, CaptionCorner::kBottomLeft, CaptionCorner::kTopLeft,
                                 CaptionCorner::kTopRight}) {
      // Twelve cases, three sources by four corners. The source kNone is left to the corner_only
      // case below.
      const ShowOptions options{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth, RandomOrder::kClassic, false, caption, corner};
      EXPECT_EQ(Parse(FormatShowOptions(options)), options);
    }
  }
  // A corner or the clock's monitors read without their source are written back too.
  ShowOptions corner_only{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth, RandomOrder::kClassic, false, CaptionSource::kNone,
                          CaptionCorner::kTopLeft};
  corner_only.clock_monitors = ClockMonitors::kPrimary;
  // The writer has to judge each field by its own value. If it wrote the corner only beside a
  // caption source, kTopLeft would be lost here and come back as the default kBottomRight.
  EXPECT_EQ(Parse(FormatShowOptions(corner_only)), corner_only);
  // Fixes the exact bytes: five fields of id, size 1 and value, 15 bytes in this order. Order and
  // pairs are written even at 0, while caption and clock fields at their defaults are left out. A
  // change of order or an added field breaks this even though the round trips would still pass.
  EXPECT_EQ(FormatShowOptions(ShowOptions{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth}),
            Block({kFieldPlacement, 1, 1, kFieldMonitors, 1, 2, kFieldMotion, 1, 1, kFieldOrder, 1, 0, kFieldPairs, 1, 0}));
  // Values a later player may add keep the rest of the block.
  const auto later = Parse(Block({kFieldCaption, 1, 9, kFieldCaptionCorner, 1, 9, kFieldPlacement, 1, 1}));
  // Has to be an ASSERT, since the lines below read through the optional.
  ASSERT_TRUE(later);
  // The value 9 is no known source or corner, so both fall back to their defaults, and the
  // placement behind them is still read.
  EXPECT_EQ(later->caption, CaptionSource::kNone);
  EXPECT_EQ(later->caption_corner, CaptionCorner::kBottomRight);
  EXPECT_EQ(later->placement, Placement::kWhole);
  // A wrong size is treated more strictly than an unknown value: a caption of two bytes drops the
  // whole block.
  EXPECT_FALSE(Parse(Block({kFieldCaption, 2, 1, 0})));
  // A repeated field drops the block even when both values agree, so there is no rule of first or
  // last wins.
  EXPECT_FALSE(Parse(Block({kFieldClock, 1, 1, kFieldClock, 1, 1})));
  const auto clock = Parse(Block({kFieldClock, 1, 7, kFieldClockMonitors, 1, 7, kFieldMotion, 1, 1}));
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->clock, ClockFace::kNone);
  // kEvery is what an unknown value of 7 turns into, just as kNone is for the clock face above.
  EXPECT_EQ(clock->clock_monitors, ClockMonitors::kEvery);
  EXPECT_EQ(clock->motion, Motion::kSmooth);
  for (ClockFace face : {ClockFace::kTime, ClockFace::kDateTime}) {
    for (ClockMonitors where : {ClockMonitors::kEvery, ClockMonitors::kPrimary}) {
      ShowOptions options{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth};
      options.clock = face;
      options.clock_monitors = where;
      EXPECT_EQ(Parse(FormatShowOptions(options)), options);
    }
  }
  // Here the two values differ, and the block is refused just the same.
  EXPECT_FALSE(Parse(Block({kFieldCaptionCorner, 1, 1, kFieldCaptionCorner, 1, 2})));
}

// A missing or unknown monitor mode plays on the primary, a missing or unknown
// motion or random order plays classic, missing or unknown pairs are off; none
// throws away the fields beside it.
TEST(ShowOptionsBlock, MonitorModeMotionRandomOrderOrPairsMissingOrUnknownPlaysAsBefore) {
  // One row of the table. Rows that leave out order and pairs expect the classic order and no
  // pairs, through the defaults below.
  struct Case {
    const char* what;
    // Only the id, size and value bytes; Block() puts the header in front when the row is run.
    std::vector<uint8_t> fields;
    MonitorMode monitors;
    Motion motion;
    RandomOrder order = RandomOrder::kClassic;
    bool pairs = false;
  } cases[] = {
      {"placement only, as packed before the mode existed", {kFieldPlacement, 1, 1}, MonitorMode::kPrimary,
       Motion::kClassic},
      {"a mode a later player may add", {kFieldPlacement, 1, 1, kFieldMonitors, 1, 3}, MonitorMode::kPrimary,
       Motion::kClassic},
      {"the highest mode", {kFieldMonitors, 1, 255, kFieldPlacement, 1, 1}, MonitorMode::kPrimary, Motion::kClassic},
      {"each, before the placement", {kFieldMonitors, 1, 2, kFieldPlacement, 1, 1}, MonitorMode::kEach,
       Motion::kClassic},
      {"placement and monitors, as packed before motion existed", {kFieldPlacement, 1, 1, kFieldMonitors, 1, 2},
       MonitorMode::kEach, Motion::kClassic},
      {"a motion a later player may add", {kFieldPlacement, 1, 1, kFieldMonitors, 1, 2, kFieldMotion, 1, 2},
       MonitorMode::kEach, Motion::kClassic},
      {"the highest motion", {kFieldMotion, 1, 255, kFieldPlacement, 1, 1, kFieldMonitors, 1, 1}, MonitorMode::kSame,
       Motion::kClassic},
      {"smooth, first of all", {kFieldMotion, 1, 1, kFieldPlacement, 1, 1, kFieldMonitors, 1, 2}, MonitorMode::kEach,
       Motion::kSmooth},
      {"shuffle, first of all", {kFieldOrder, 1, 1, kFieldPlacement, 1, 1, kFieldMotion, 1, 1}, MonitorMode::kPrimary,
       Motion::kSmooth, RandomOrder::kShuffle},
      {"an order a later player may add", {kFieldPlacement, 1, 1, kFieldOrder, 1, 2, kFieldMonitors, 1, 2},
       MonitorMode::kEach, Motion::kClassic},
      {"pairs, first of all", {kFieldPairs, 1, 1, kFieldPlacement, 1, 1, kFieldOrder, 1, 1}, MonitorMode::kPrimary,
       Motion::kClassic, RandomOrder::kShuffle, true},
      {"pairs of a value a later player may add", {kFieldPlacement, 1, 1, kFieldPairs, 1, 2, kFieldMotion, 1, 1},
       MonitorMode::kPrimary, Motion::kSmooth},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(Block(c.fields));
    // A row that was refused outright stops the test here, with its name, before the optional is
    // read.
    ASSERT_TRUE(parsed) << c.what;
    EXPECT_EQ(parsed->monitors, c.monitors) << c.what;
    EXPECT_EQ(parsed->motion, c.motion) << c.what;
    EXPECT_EQ(parsed->random_order, c.order) << c.what;
    EXPECT_EQ(parsed->portrait_pairs, c.pairs) << c.what;
    // Each row carries placement 1, so kWhole has to survive whatever stands beside it. In "the
    // highest mode" the unknown value 255 comes first, which shows that parsing goes on after it.
    EXPECT_EQ(parsed->placement, Placement::kWhole) << c.what;
  }
}

TEST(ShowOptionsBlock, SkipsFieldsItDoesNotKnow) {
  // Id 60 says it has 3 bytes, so the parser steps over a, b and c and lands on the placement;
  // without using that size it would take 'a' for a field id. Id 200 with size 0 shows that a
  // field with no value may end the block.
  const auto parsed = Parse(Block({60, 3, 'a', 'b', 'c', kFieldPlacement, 1, 1, 200, 0}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->placement, Placement::kWhole);
  // No fields at all is a valid block with the default options.
  EXPECT_EQ(Parse(Block({})), ShowOptions{});
}

// Unlike an unknown mode or motion, each fault here loses the whole block, so no options are taken
// from it in part.
TEST(ShowOptionsBlock, IgnoresABlockThatDoesNotHold) {
  const std::vector<uint8_t> good = FormatShowOptions(ShowOptions{Placement::kWhole});
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[1] = 'S';
  std::vector<uint8_t> length_past_end = good;
  // Byte 5 is the low byte of the length. It is set one higher than the bytes present, so 15 bytes
  // of fields would claim 16; changing one byte is enough while the list is short.
  length_past_end[5] = uint8_t(good.size() - kShowOptionsHeaderSize + 1);
  // The length is true and its bytes are all there, one more than the cap allows, so neither a cut
  // nor a wrong length is at play.
  std::vector<uint8_t> oversized = Block(std::vector<uint8_t>(kShowOptionsMaxFields + 1, 0));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing after the records", {}},
      {"wrong magic", wrong_magic},
      {"unknown version", Block({kFieldPlacement, 1, 1}, 2)},
      {"version 0", Block({kFieldPlacement, 1, 1}, 0)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
      {"cut in the fields", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"length past the bytes there", length_past_end},
      {"oversized", oversized},
      {"field id without its size", Block({kFieldPlacement, 1, 1, 9})},
      {"field running past the length", Block({9, 4, 0, 0})},
      {"placement of the wrong size", Block({kFieldPlacement, 2, 1, 0})},
      {"placement of an unknown value", Block({kFieldPlacement, 1, 2})},
      {"placement twice", Block({kFieldPlacement, 1, 1, kFieldPlacement, 1, 1})},
      {"monitor mode of the wrong size", Block({kFieldMonitors, 2, 1, 0})},
      {"monitor mode twice", Block({kFieldMonitors, 1, 1, kFieldMonitors, 1, 2})},
      {"motion of the wrong size", Block({kFieldMotion, 2, 1, 0})},
      {"motion of no size", Block({kFieldPlacement, 1, 1, kFieldMotion, 0})},
      {"motion twice", Block({kFieldMotion, 1, 1, kFieldMotion, 1, 1})},
      {"order of the wrong size", Block({kFieldOrder, 2, 1, 0})},
      {"order twice", Block({kFieldOrder, 1, 1, kFieldOrder, 1, 0})},
      {"pairs of the wrong size", Block({kFieldPairs, 2, 1, 0})},
      {"pairs twice", Block({kFieldPairs, 1, 1, kFieldPairs, 1, 1})},
  };
  // EXPECT lets the remaining rows run after a failure. In "field running past the length" id 9
  // claims 4 bytes with 2 left; in "field id without its size" the 9 is the last byte, so there is
  // no size to read.
  for (const Case& c : cases) EXPECT_FALSE(Parse(c.bytes)) << c.what;
}

}  // namespace
}  // namespace diascope
