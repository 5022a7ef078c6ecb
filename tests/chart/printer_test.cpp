#include "console/printer/system_printer.h"

#include "console/printer/file_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart/report.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/scripted_device.h"
#include "report_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path cupsd = "/usr/sbin/cupsd";
const fs::path lpadmin = "/usr/sbin/lpadmin";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A loopback port nothing listens on at the moment.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

pid_t spawn(const std::vector<std::string>& arguments, const fs::path& output) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int run(const std::vector<std::string>& arguments, const fs::path& output) {
  int status = 0;
  ::waitpid(spawn(arguments, output), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private CUPS server on a loopback port with one queue, the default, that writes each
// job's bytes unchanged into a file.
class PrivateCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(cupsd) || !fs::exists(lpadmin)) {
      GTEST_SKIP() << "cupsd is not installed (Debian: cups-daemon cups-client cups-core-drivers)";
    }
    char folderTemplate[] = "/tmp/kemtab-printer-test.XXXXXX";
    folder_ = ::mkdtemp(folderTemplate);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out"}) fs::create_directory(folder_ / sub);
    port_ = freePort();
    server_ = "127.0.0.1:" + std::to_string(port_);
    writeConfiguration();
    cupsdPid_ = spawn({cupsd.string(), "-f", "-c", (folder_ / "cupsd.conf").string(), "-s",
                       (folder_ / "cups-files.conf").string()},
                      folder_ / "cupsd.out");
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!accepts(port_)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "cupsd did not start: " << log();
      std::this_thread::sleep_for(50ms);
    }
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    ASSERT_EQ(run({lpadmin.string(), "-h", server_, "-p", "report", "-E", "-v", "file://" + output().string(), "-P",
                   (folder_ / "text.ppd").string()},
                  folder_ / "lpadmin.out"),
              0)
        << readFile(folder_ / "lpadmin.out");
    ASSERT_EQ(run({lpadmin.string(), "-h", server_, "-d", "report"}, folder_ / "lpadmin.out"), 0)
        << readFile(folder_ / "lpadmin.out");
  }

  void TearDown() override {
    if (cupsdPid_ > 0) {
      ::kill(cupsdPid_, SIGTERM);
      ::waitpid(cupsdPid_, nullptr, 0);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  fs::path output() const { return folder_ / "out" / "report.prn"; }

  // The job's file once it has as many bytes as expected (or the wait runs out).
  std::string printedFile(std::size_t expectedSize) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      if (fs::file_size(output(), error) >= expectedSize && !error) break;
      std::this_thread::sleep_for(50ms);
    }
    return readFile(output());
  }

  std::string log() const { return readFile(folder_ / "log" / "error_log") + readFile(folder_ / "cupsd.out"); }

  std::string server_;

 private:
  void writeConfiguration() {
    const std::string root = folder_.string();
    const bool asRoot = ::geteuid() == 0;
    std::string files = "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                        "/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nAccessLog " + root +
                        "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " + root +
                        "/log/page_log\nPrintcap " + root + "/printcap\nServerBin /usr/lib/cups\n"
                        "DataDir /usr/share/cups\nFileDevice Yes\n";
    // cupsd refuses to run its filters as root.
    if (asRoot) {
      files += "User lp\nGroup lp\nSystemGroup root\n";
    } else {
      files += "SystemGroup " + std::string(::getgrgid(::getgid())->gr_name) + "\n";
    }
    writeFile(folder_ / "cups-files.conf", files);
    writeFile(folder_ / "cupsd.conf",
              "Listen " + server_ +
                  "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
    // Text passes through unchanged.
    writeFile(folder_ / "text.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEXT.PPD\"\n*Manufacturer: \"Test\"\n"
              "*Product: \"(Text)\"\n*ModelName: \"Text file\"\n*ShortNickName: \"Text file\"\n"
              "*NickName: \"Text file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
              "*cupsVersion: 2.4\n*cupsFilter: \"text/plain 0 gziptoany\"\n"
              "*cupsFilter: \"application/octet-stream 0 gziptoany\"\n"
              "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n"
              "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
              "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");
    if (asRoot) {
      const passwd* lp = ::getpwnam("lp");
      ASSERT_NE(lp, nullptr) << "no user lp to run cupsd's filters";
      for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        ASSERT_EQ(::chown(entry.path().c_str(), lp->pw_uid, lp->pw_gid), 0);
      }
      ASSERT_EQ(::chown(folder_.c_str(), lp->pw_uid, lp->pw_gid), 0);
    }
  }

  fs::path folder_;
  int port_ = 0;
  pid_t cupsdPid_ = -1;
};

// The report as the print queue should receive it: UTF-8 for the two signs of code page 437.
std::string asUtf8(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xF8", "\u00B0"}, {"\x8F", "\u00C5"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

TEST_F(PrivateCups, ReportReachesTheDefaultQueueAsUtf8Text) {
  console::ScriptedDevice device;
  console::Console console(device);
  device.key(console::Key::ordinary(' '));
  console::SystemPrinter printer({"/nonexistent/lp0", server_});
  chart::printElementReport(console, chart::testing::ironRecord(), printer);

  const std::string expected = asUtf8(chart::reportBytes(chart::testing::ironRecord()));
  const std::string printed = printedFile(expected.size());
  EXPECT_EQ(printed, expected) << log();
  EXPECT_NE(printed.find("Melting pt:  1808 \u00B0K\r\n"), std::string::npos);
  EXPECT_NE(printed.find(" .74 \u00C5\r\n"), std::string::npos);
  EXPECT_EQ(printed.substr(printed.size() - 3), "\f\r\n");
}

TEST_F(PrivateCups, NamedQueueGetsTheReportAndThePortIsLeftAlone) {
  const fs::path other = output().parent_path() / "other.prn";
  ASSERT_EQ(run({lpadmin.string(), "-h", server_, "-p", "other", "-E", "-v", "file://" + other.string(), "-P",
                 (output().parent_path().parent_path() / "text.ppd").string()},
                output().parent_path() / "lpadmin.out"),
            0);
  char port[] = "/tmp/kemtab-lp0.XXXXXX";
  const int fd = ::mkstemp(port);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string document = "Melting pt:  1808 \xF8K\r\n\f\r\n";
  console::SystemPrinter({port, server_, "other"}).print(document);

  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (readFile(other).size() < asUtf8(document).size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(readFile(other), asUtf8(document)) << log();
  EXPECT_EQ(readFile(port), "");
  EXPECT_FALSE(fs::exists(output()));
  ::unlink(port);

  try {
    console::SystemPrinter({"/nonexistent/lp0", server_, "no-such-queue"}).print(document);
    FAIL() << "a queue that is not there took the report";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.standardText(), "Device timeout");
    EXPECT_EQ(failure.place(), "printing: no print queue named no-such-queue");
  }
}

TEST(FilePrinter, AppendsEachReportAsUtf8WithItsPageControls) {
  char folderTemplate[] = "/tmp/kemtab-print-to.XXXXXX";
  const fs::path folder = ::mkdtemp(folderTemplate);
  const fs::path file = folder / "reports.txt";
  writeFile(file, "kept\r\n");
  console::FilePrinter printer(file.string());
  printer.print("Melting pt:  1808 \xF8K\r\n .74 \x8F\r\n\f\r\n");
  printer.print("second\r\n\f\r\n");
  EXPECT_EQ(readFile(file), "kept\r\nMelting pt:  1808 \u00B0K\r\n .74 \u00C5\r\n\f\r\nsecond\r\n\f\r\n");

  const std::pair<fs::path, std::string> failures[] = {
      {folder / "missing" / "r.txt", "Path not found"},
      {folder, "Path/File access error"},
  };
  for (const auto& [path, text] : failures) {
    try {
      console::FilePrinter(path.string()).print("x\r\n");
      FAIL() << "appended to " << path;
    } catch (const console::Failure& failure) {
      EXPECT_EQ(failure.standardText(), text) << path;
      EXPECT_NE(failure.place().find(path.string()), std::string::npos) << failure.place();
    }
  }
  fs::remove_all(folder);
}

// A FIFO that nothing reads would hold the open for good: it is a printer that does not
// answer, at once.
TEST(FilePrinter, AFifoNobodyReadsIsADeviceTimeoutAtOnce) {
  char folderTemplate[] = "/tmp/kemtab-print-fifo.XXXXXX";
  const fs::path folder = ::mkdtemp(folderTemplate);
  const fs::path fifo = folder / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto printing = std::async(std::launch::async, [&]() -> std::optional<console::Failure> {
    try {
      console::FilePrinter(fifo.string()).print("x\r\n\f\r\n");
    } catch (const console::Failure& failure) {
      return failure;
    }
    return std::nullopt;
  });
  int reader = -1;
  if (printing.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
    ADD_FAILURE() << "printing to a FIFO nobody reads waits";
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // frees the open, so the test ends
  }
  const auto failure = printing.get();
  if (reader >= 0) ::close(reader);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind(), console::Failure::Kind::device);
  EXPECT_EQ(failure->standardText(), "Device timeout");
  EXPECT_TRUE(fs::is_fifo(fifo));
  fs::remove_all(folder);
}

TEST(SystemPrinter, ParallelPortGetsTheBytesAsTheyAre) {
  char name[] = "/tmp/kemtab-lp0.XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string document = "Melting pt:  1808 \xF8K\r\n\x8F\r\n\f\r\n";
  console::SystemPrinter({name, "127.0.0.1:1"}).print(document);
  EXPECT_EQ(readFile(name), document);
  ::unlink(name);
}

TEST(SystemPrinter, NoPrinterAtAllIsADeviceFailure) {
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  // Nothing listens on the port once freePort has given it back.
  console::SystemPrinter printer({"/nonexistent/lp0", "127.0.0.1:" + std::to_string(freePort())});
  try {
    printer.print("x\r\n\f\r\n");
    FAIL() << "printing without a printer succeeded";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.kind(), console::Failure::Kind::device);
    EXPECT_EQ(failure.standardText(), "Device timeout");
    EXPECT_NE(failure.place().find("printing"), std::string::npos) << failure.place();
  }
  try {
    console::SystemPrinter({"/nonexistent/lp0", "127.0.0.1:" + std::to_string(freePort()), "lab"}).print("x\r\n");
    FAIL() << "printing to a queue without a print server succeeded";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.standardText(), "Device timeout");
    EXPECT_EQ(failure.place(), "printing: no print queue named lab");
  }
}

TEST(SystemPrinter, Utf8KeepsThePageControls) {
  EXPECT_EQ(console::printableUtf8("a\tb\r\n\f\xF8\x8F\xB3"), "a\tb\r\n\f\u00B0\u00C5\u2502");
}

}  // namespace
