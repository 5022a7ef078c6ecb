#include "tutor/model/state_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "console/failure.h"
#include "support/working_folder.h"
#include "tutor/model/line_format.h"

namespace tutor {
namespace {

// STATUS text and back, with no console and no device.
TEST(StateFormat, StatusTextReadsBackAsTheSameCounters) {
  struct Case {
    Counters counters;
    const char* text;
  };
  const Case cases[] = {
      {{}, "0,0,0,0,0,0,0"},
      {{3, 32001, 2, 5, 1.25f, 0.5f, 17}, "3,32001,2,5,1.25,.5,17"},
      {{8, 32767, 7, -32768, 2.5e-8f, 1200, 32767}, "8,32767,7,-32768,2.5E-08,1200,32767"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statusText(c.counters), c.text);
    NumberReader reader("STATUS", c.text);
    Counters read{};
    readStatus(reader, read);
    EXPECT_EQ(read, c.counters) << c.text;
  }
}

TEST(StateFormat, StatusReadStopsAtTheFirstBadFieldKeepingWhatWasRead) {
  NumberReader reader("STATUS", "4,12,3,x,0,0,0");
  Counters read{};
  EXPECT_THROW(readStatus(reader, read), console::Failure);
  EXPECT_EQ(read, (Counters{4, 12, 3, 0, 0, 0, 0}));
}

// A run ends at the limit with pattern 9 only from an 8 at the limit cycle, and saves it
// with the cycle past the limit; every other 9, and anything beyond, is refused.
TEST(StateFormat, PatternNineIsReadOnlyWithTheCyclePastTheLimit) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"9,32001,0,0,0,0,1", true}, {"9,32767,0,0,0,0,1", true}, {"8,32000,0,0,0,0,1", true},
      {"9,32000,0,0,0,0,1", false}, {"9,1,0,0,0,0,1", false},     {"10,32001,0,0,0,0,1", false},
  };
  for (const Case& c : cases) {
    NumberReader reader("STATUS", c.text);
    Counters read{};
    if (c.accepted) {
      EXPECT_NO_THROW(readStatus(reader, read)) << c.text;
      EXPECT_EQ(statusText(read), c.text);
    } else {
      EXPECT_THROW(readStatus(reader, read), console::Failure) << c.text;
    }
  }
}

// A negative training cycle comes from no run: it would cut the history to nothing at the
// start and then let it grow past its 1000 lines.
TEST(StateFormat, ANegativeTrainingCycleIsABadStatus) {
  for (const char* text : {"3,-1,0,0,0,0,0", "8,-32768,7,0,0,0,0", "0,-.5E1,0,0,0,0,0"}) {
    NumberReader reader("STATUS", text);
    Counters read{};
    try {
      readStatus(reader, read);
      ADD_FAILURE() << text << " was read";
    } catch (const console::Failure& failure) {
      EXPECT_EQ(failure.kind(), console::Failure::Kind::data) << text;
      EXPECT_NE(failure.place().find("number 2 of STATUS"), std::string::npos) << failure.place();
    }
  }
}

class WeightsText : public testing::WorkingFolderTest {};

// Written, read back and written again, WEIGHTS is the same text: what the file holds
// reads back as the very floats that give that text, plain and exponent forms alike.
TEST_F(WeightsText, WriteReadWriteOverRandomWeightsGivesTheSameText) {
  std::mt19937 generator(20261221);
  std::uniform_real_distribution<float> mantissa(-10, 10);
  std::uniform_int_distribution<int> scale(-12, 12);
  for (int round = 0; round < 20; ++round) {
    Network written;
    for (auto& row : written.inputLayerWeight)
      for (float& w : row) w = mantissa(generator) * std::pow(10.0f, static_cast<float>(scale(generator)));
    for (auto& row : written.outputLayerWeight)
      for (float& w : row) w = mantissa(generator) * std::pow(10.0f, static_cast<float>(scale(generator)));
    writeWeightFile("FIRST", written);
    Network read;
    NumberReader reader("FIRST");
    readWeights(reader, read);
    EXPECT_TRUE(reader.atEnd());
    writeWeightFile("SECOND", read);
    ASSERT_EQ(contents("SECOND"), contents("FIRST")) << "round " << round;
  }
}

}  // namespace
}  // namespace tutor
