#include "tutor/model/state_format.h"

#include <gtest/gtest.h>

#include "console/failure.h"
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
      {{8, -32768, 7, 0, 2.5e-8f, 1200, 32767}, "8,-32768,7,0,2.5E-08,1200,32767"},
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

}  // namespace
}  // namespace tutor
