#include "chart/element_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/failure.h"

namespace {

using chart::ElementFile;
using chart::ElementRecord;
using chart::RecordBytes;
using console::Failure;

// The record layout written out by hand: little-endian, at the offsets of the layout table.
void putInt16(RecordBytes& bytes, int offset, int value) {
  const auto at = static_cast<std::size_t>(offset);
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[at] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}
void putFloat(RecordBytes& bytes, int offset, float value) {
  const auto at = static_cast<std::size_t>(offset);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
void putText(RecordBytes& bytes, int offset, std::string_view text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size());
}

constexpr std::size_t at(int index) { return static_cast<std::size_t>(index); }

ElementRecord decoded(const RecordBytes& bytes) {
  ElementRecord record;
  chart::decodeElementRecord(bytes, record);
  return record;
}

class TemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("element_file_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::vector<std::uint8_t>& bytes) {
    const auto path = (folder_ / "element.dat").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // `count` records, record k carrying k as its atomic number and "Record k" as its name.
  std::string writeNumbered(int count, std::size_t extra = 0) {
    std::vector<std::uint8_t> file;
    for (int k = 1; k <= count; ++k) {
      RecordBytes record{};
      putText(record, 0, "Record " + std::to_string(k));
      putInt16(record, 16, k);
      file.insert(file.end(), record.begin(), record.end());
    }
    file.resize(file.size() + extra, 0xAA);
    return write(file);
  }

  std::filesystem::path folder_;
};

TEST(ElementRecordDecoding, ReadsFloatsAndInt16sFromTheirLittleEndianBytes) {
  RecordBytes bytes{};
  bytes[16] = 0x2E;  // atomic number 46
  bytes[18] = 0x00, bytes[19] = 0x00, bytes[20] = 0x80, bytes[21] = 0x3F;  // atomic weight 1
  bytes[84] = 0xFF, bytes[85] = 0xFF;                                     // melting point -1, as stored
  bytes[104] = 0xD0, bytes[105] = 0x07;                                   // year 2000
  const auto record = decoded(bytes);
  EXPECT_EQ(record.atomicNumber, 46);
  EXPECT_EQ(record.atomicWeight, 1.0f);
  EXPECT_EQ(record.meltingPoint, -1);
  EXPECT_EQ(record.yearDiscovered, 2000);
}

TEST(ElementRecordDecoding, KeepsTextsAtTheirFullWidthWithTrailingBlanks) {
  RecordBytes bytes{};
  putText(bytes, 0, "Iron          Fe");
  putText(bytes, 106, std::string("Davy\0           ", 16));  // a stored NUL is kept as well
  const auto record = decoded(bytes);
  EXPECT_EQ(record.name, "Iron          ");
  EXPECT_EQ(record.symbol, "Fe");
  EXPECT_EQ(record.discoverer, std::string("Davy\0           ", 16));
  EXPECT_EQ(record.commonSources, std::string(24, '\0'));
}

TEST(ElementRecordDecoding, TakesEveryFieldFromItsOffset) {
  RecordBytes bytes{};
  putText(bytes, 0, "Abcdefghijklmn");
  putText(bytes, 14, "Xy");
  putInt16(bytes, 16, 107);
  putFloat(bytes, 18, 262.5f);
  for (int shell = 1; shell <= 7; ++shell) putInt16(bytes, 22 + 2 * (shell - 1), 10 + shell);
  for (int i = 1; i <= 8; ++i) {
    putInt16(bytes, 36 + 6 * (i - 1), -i);
    putFloat(bytes, 38 + 6 * (i - 1), 0.25f * static_cast<float>(i));
  }
  putInt16(bytes, 84, 1808);
  putInt16(bytes, 86, 3134);
  putFloat(bytes, 88, 7.874f);
  putFloat(bytes, 92, 1.83f);
  putFloat(bytes, 96, 7.9024f);
  putFloat(bytes, 100, 0.107f);
  putInt16(bytes, 104, -300);
  putText(bytes, 106, "Discoverer 16 ch");
  putText(bytes, 122, "Sources of twenty-four c");
  putText(bytes, 146, "Description twenty-four ");
  for (int i = 1; i <= 10; ++i) {
    putInt16(bytes, 170 + 2 * (i - 1), 100 + i);
    putFloat(bytes, 190 + 4 * (i - 1), static_cast<float>(i));
    putFloat(bytes, 230 + 4 * (i - 1), 100.5f + static_cast<float>(i));
    putFloat(bytes, 270 + 4 * (i - 1), 0.5f * static_cast<float>(i));
  }
  for (int i = 1; i <= 12; ++i) {
    putInt16(bytes, 310 + 2 * (i - 1), 200 + i);
    putFloat(bytes, 334 + 4 * (i - 1), 0.01f * static_cast<float>(i));
    putFloat(bytes, 382 + 4 * (i - 1), 200.5f + static_cast<float>(i));
    putFloat(bytes, 430 + 4 * (i - 1), -1.0f);
    putText(bytes, 478 + 10 * (i - 1), "half " + std::string(1, static_cast<char>('a' + i - 1)) + "    ");
    putText(bytes, 598 + 8 * (i - 1), "mode " + std::string(1, static_cast<char>('a' + i - 1)) + "  ");
  }
  std::fill(bytes.begin() + 694, bytes.end(), 0x55);  // never read

  const auto record = decoded(bytes);
  EXPECT_EQ(record.name, "Abcdefghijklmn");
  EXPECT_EQ(record.symbol, "Xy");
  EXPECT_EQ(record.atomicNumber, 107);
  EXPECT_EQ(record.atomicWeight, 262.5f);
  for (int shell = 1; shell <= 7; ++shell) EXPECT_EQ(record.shellElectrons[at(shell)], 10 + shell);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(record.oxidationState[at(i)], -i);
    EXPECT_EQ(record.ionicRadius[at(i)], 0.25f * static_cast<float>(i));
  }
  EXPECT_EQ(record.meltingPoint, 1808);
  EXPECT_EQ(record.boilingPoint, 3134);
  EXPECT_EQ(record.density, 7.874f);
  EXPECT_EQ(record.electronegativity, 1.83f);
  EXPECT_EQ(record.ionizationPotential, 7.9024f);
  EXPECT_EQ(record.specificHeat, 0.107f);
  EXPECT_EQ(record.yearDiscovered, -300);
  EXPECT_EQ(record.discoverer, "Discoverer 16 ch");
  EXPECT_EQ(record.commonSources, "Sources of twenty-four c");
  EXPECT_EQ(record.description, "Description twenty-four ");
  // Ten stable isotopes fill their arrays with no end marker; the unstable ones start at 310.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(record.stableIsotope[at(i)].massNumber, 100 + i);
    EXPECT_EQ(record.stableIsotope[at(i)].abundance, static_cast<float>(i));
    EXPECT_EQ(record.stableIsotope[at(i)].isotopeMass, 100.5f + static_cast<float>(i));
    EXPECT_EQ(record.stableIsotope[at(i)].spin, 0.5f * static_cast<float>(i));
  }
  for (int i = 1; i <= 12; ++i) {
    const auto& isotope = record.unstableIsotope[at(i)];
    EXPECT_EQ(isotope.massNumber, 200 + i);
    EXPECT_EQ(isotope.abundance, 0.01f * static_cast<float>(i));
    EXPECT_EQ(isotope.isotopeMass, 200.5f + static_cast<float>(i));
    EXPECT_EQ(isotope.spin, -1.0f);
    EXPECT_EQ(isotope.halfLife, "half " + std::string(1, static_cast<char>('a' + i - 1)) + "    ");
    EXPECT_EQ(isotope.decayMode, "mode " + std::string(1, static_cast<char>('a' + i - 1)) + "  ");
  }

  // The encoder writes the same bytes back and leaves the unread tail zero.
  const auto encoded = chart::encodeElementRecord(record);
  EXPECT_TRUE(std::equal(encoded.begin(), encoded.begin() + 694, bytes.begin()));
  EXPECT_TRUE(std::all_of(encoded.begin() + 694, encoded.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ElementRecordDecoding, ReplacesEveryFieldOfTheRecordItIsGiven) {
  ElementRecord record;
  record.name = "Leftover name!";
  record.unstableIsotope[12].halfLife = "stale     ";
  record.stableIsotope[3].spin = 4.5f;
  chart::decodeElementRecord(RecordBytes{}, record);
  EXPECT_EQ(record.name, std::string(14, '\0'));
  EXPECT_EQ(record.unstableIsotope[12].halfLife, std::string(10, '\0'));
  EXPECT_EQ(record.stableIsotope[3].spin, 0.0f);
}

TEST(ElementRecordEncoding, PadsShortTextsWithBlanksAndRefusesLongOnes) {
  ElementRecord record;
  record.name = "Tin";
  const auto bytes = chart::encodeElementRecord(record);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 14), "Tin           ");
  record.unstableIsotope[2].decayMode = "too long!";
  try {
    static_cast<void>(chart::encodeElementRecord(record));
    FAIL() << "a 9-character decay mode was encoded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), Failure::Kind::data);
  }
}

using ElementFileTest = TemporaryFolder;

TEST_F(ElementFileTest, CountsWholeRecordsOnlyAndDropsAPartialOne) {
  EXPECT_EQ(ElementFile::open(writeNumbered(107)).recordCount(), 107);
  EXPECT_EQ(ElementFile::open(writeNumbered(107, 32)).recordCount(), 107);
  EXPECT_EQ(ElementFile::open(writeNumbered(0, 1023)).recordCount(), 0);
  EXPECT_EQ(ElementFile::open(writeNumbered(0)).recordCount(), 0);
}

TEST_F(ElementFileTest, ReadsRecordKFromItsOwnPlaceInTheFile) {
  auto file = chart::openElementFile(writeNumbered(107, 32));
  ElementRecord record;
  for (int k : {1, 2, 46, 106, 107}) {
    chart::readElementRecord(file, k, record);
    EXPECT_EQ(record.atomicNumber, k);
    EXPECT_EQ(record.name.substr(0, 7 + std::to_string(k).size()), "Record " + std::to_string(k));
  }
  chart::readElementRecord(file, 1, record);  // backwards too
  EXPECT_EQ(record.atomicNumber, 1);
}

TEST_F(ElementFileTest, RefusesRecordNumbersOutsideTheFile) {
  auto file = ElementFile::open(writeNumbered(3, 1000));
  ElementRecord record;
  record.atomicNumber = 99;
  for (int k : {0, -1, 4, 107, 32767}) {
    try {
      file.read(k, record);
      ADD_FAILURE() << "record " << k << " was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), Failure::Kind::data) << k;
    }
  }
  EXPECT_EQ(record.atomicNumber, 99);
}

// A file cut short while the chart runs: the record it no longer holds is a file error,
// and the record given keeps what it had.
TEST_F(ElementFileTest, ARecordCutOffAfterOpeningIsInputPastEnd) {
  const std::string path = writeNumbered(3);
  auto file = ElementFile::open(path);
  std::filesystem::resize_file(path, 2 * 1024 + 100);
  ElementRecord record;
  file.read(2, record);
  EXPECT_EQ(record.atomicNumber, 2);
  try {
    file.read(3, record);
    ADD_FAILURE() << "a record cut short was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), Failure::Kind::file);
    EXPECT_EQ(failure.standardText(), "Input past end");
  }
  EXPECT_EQ(record.atomicNumber, 2);
}

TEST_F(ElementFileTest, AMissingFileIsFileNotFoundAndIsNotCreated) {
  const auto path = folder_ / "element.dat";
  try {
    ElementFile::open(path.string());
    FAIL() << "a missing file was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), Failure::Kind::file);
    EXPECT_EQ(failure.standardText(), "File not found");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Only a regular file (or a link to one) is a file of records; anything else in its place
// is refused at once, a FIFO nobody writes to included.
TEST_F(ElementFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const auto path = folder_ / "element.dat";
  const auto fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a directory", [&] { std::filesystem::create_directory(path); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a link to a FIFO", [&] { std::filesystem::create_symlink(fifo, path); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(path);
    make();
    auto opening = std::async(std::launch::async, [&] {
      try {
        ElementFile::open(path.string());
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::file);
        return failure.standardText();
      }
      return std::string("opened");
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "opening waits for a writer";
      ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_EQ(opening.get(), "Path/File access error");
  }
  std::filesystem::remove(path);
  writeNumbered(107);
  std::filesystem::rename(path, folder_ / "real.dat");
  std::filesystem::create_symlink(folder_ / "real.dat", path);
  EXPECT_EQ(ElementFile::open(path.string()).recordCount(), 107);
}

}  // namespace
