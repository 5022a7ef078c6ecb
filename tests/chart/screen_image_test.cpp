#include "chart/screen_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/failure.h"

namespace {

using chart::loadScreenImage;
using console::Failure;
using console::TextScreen;

std::vector<std::uint8_t> header(int segment, int offset, int length, int marker = 0xFD) {
  return {static_cast<std::uint8_t>(marker),
          static_cast<std::uint8_t>(segment & 0xFF),
          static_cast<std::uint8_t>(segment >> 8),
          static_cast<std::uint8_t>(offset & 0xFF),
          static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
}

// A header followed by `count` data bytes 1, 2, 3, ... (mod 251, never 0).
std::vector<std::uint8_t> image(int segment, int offset, int length, std::size_t count) {
  auto bytes = header(segment, offset, length);
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 251 + 1));
  return bytes;
}

// A screen of zero bytes, so that every byte the loader writes shows.
TextScreen zeroScreen() {
  TextScreen screen;
  screen.fill(0, 0);
  return screen;
}

std::size_t firstWritten(const TextScreen& screen) {
  const auto bytes = screen.bytes();
  return static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), [](auto b) { return b != 0; }) - bytes.begin());
}
std::size_t written(const TextScreen& screen) {
  const auto bytes = screen.bytes();
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](auto b) { return b != 0; }));
}

TEST(ScreenImage, AWholeScreenImageRoundTrips) {
  TextScreen screen;
  screen.put(1, 1, 0xC9, 0x1F);
  screen.put(25, 80, 'Z', 0x8E);
  const auto bytes = chart::screenImageBytes(screen);
  ASSERT_EQ(bytes.size(), 4007u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7), header(0xB800, 0, 4000));
  EXPECT_EQ(bytes[7], 0xC9);
  EXPECT_EQ(bytes[8], 0x1F);
  EXPECT_EQ(bytes[4005], 'Z');

  auto loaded = zeroScreen();
  EXPECT_EQ(loadScreenImage(bytes, loaded), 4000u);
  EXPECT_EQ(loaded, screen);
}

TEST(ScreenImage, CopiesFromTheNamedOffsetAsTheBytesStand) {
  struct Case {
    int offset, length;
    std::size_t data, copied;
  };
  const Case cases[] = {
      {0, 4000, 4000, 4000},     // the whole screen
      {160, 4, 4, 4},            // row 2, first two cells
      {1, 6, 6, 6},              // odd offset: characters and attributes trade places
      {0, 10, 4000, 10},         // the header's length rules over the data's
      {3990, 100, 100, 10},      // past the end: clipped to the screen
      {3999, 2, 2, 1},           //
      {4000, 10, 10, 0},         // wholly outside: nothing written
      {0xFFFF, 0xFFFF, 0xFFFF, 0},  //
      {0, 0xFFFF, 0xFFFF, 4000},    // a length beyond the screen
      {200, 0, 0, 0},               // a header alone that names no data
  };
  for (const auto& c : cases) {
    auto screen = zeroScreen();
    EXPECT_EQ(loadScreenImage(image(0xB800, c.offset, c.length, c.data), screen), c.copied) << c.offset;
    EXPECT_EQ(written(screen), c.copied) << c.offset;
    if (c.copied > 0) {
      EXPECT_EQ(firstWritten(screen), static_cast<std::size_t>(c.offset)) << c.offset;
      EXPECT_EQ(screen.bytes()[static_cast<std::size_t>(c.offset)], 1) << c.offset;
      EXPECT_EQ(screen.bytes()[static_cast<std::size_t>(c.offset) + c.copied - 1], (c.copied - 1) % 251 + 1) << c.offset;
    }
  }
}

TEST(ScreenImage, TheMarkerIsNotTested) {
  auto bytes = image(0xB800, 0, 2, 2);
  bytes[0] = 0x00;
  auto screen = zeroScreen();
  EXPECT_EQ(loadScreenImage(bytes, screen), 2u);
}

TEST(ScreenImage, RefusesAMissingHeaderAnotherSegmentOrTooFewBytes) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                             // an empty file
      {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0},  // one byte short of a header
      image(0xB000, 0, 4000, 4000),   // the monochrome screen
      image(0x0000, 0, 4000, 4000),
      image(0xB800, 0, 4000, 3999),   // shorter than its header's length
      image(0xB800, 3990, 100, 10),   // even where the screen would clip it
      image(0xB800, 200, 4000, 0),    // a header alone
  };
  for (const auto& bytes : bad) {
    auto screen = zeroScreen();
    try {
      loadScreenImage(bytes, screen);
      ADD_FAILURE() << "an image of " << bytes.size() << " bytes was loaded";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), Failure::Kind::data);
      EXPECT_NE(failure.place().find("kemtab.bsv"), std::string::npos);
    }
    EXPECT_EQ(written(screen), 0u);
  }
}

TEST(ScreenImageFile, LoadsAFileAndRefusesAMissingTruncatedOrIrregularOne) {
  // Other builds of these tests may run at the same time.
  const auto path = std::filesystem::temp_directory_path() / ("screen_image_test_" + std::to_string(::getpid()) + ".bsv");
  const auto write = [&](const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  auto screen = zeroScreen();
  write(image(0xB800, 0, 4000, 4000));
  EXPECT_EQ(chart::loadScreenImageFile(path.string(), screen), 4000u);

  const auto refused = [&](const char* what) -> Failure {
    try {
      chart::loadScreenImageFile(path.string(), screen);
    } catch (const Failure& failure) {
      EXPECT_NE(failure.place().find(path.string()), std::string::npos) << what << ": " << failure.what();
      return failure;
    }
    ADD_FAILURE() << what << " was loaded";
    return Failure(Failure::Kind::fault, "", "");
  };
  write(image(0xB800, 0, 4000, 300));
  EXPECT_EQ(refused("a truncated file").standardText(), "Bad file format");
  std::filesystem::remove(path);

  EXPECT_EQ(refused("a missing file").standardText(), "File not found");
  EXPECT_FALSE(std::filesystem::exists(path));

  std::filesystem::create_directory(path);
  EXPECT_EQ(refused("a directory").standardText(), "Path/File access error");
  std::filesystem::remove(path);

  // A FIFO nobody writes to: refused at once, not waited on.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto opening = std::async(std::launch::async, [&] { return refused("a FIFO").standardText(); });
  if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "loading a FIFO waits for a writer";
    ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
  }
  EXPECT_EQ(opening.get(), "Path/File access error");
  std::filesystem::remove(path);
}

}  // namespace
