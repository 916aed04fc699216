// File number 1 on a real folder: opening, the error numbers, and the rewrite that keeps the old file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "platform/process_start.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_current_dir.h"

namespace dovrin {
namespace {

using testing::read_file;
using testing::write_file;

namespace fs = std::filesystem;

// Every test runs in a fresh folder of its own, which anybody may write. The folder is left last,
// once the platform has closed what it left open.
struct FilesTest : ::testing::Test {
  testing::TempCurrentDir dir{testing::TempCurrentDir::kAnybody};
  HeadlessHost host;
  Platform p{host};

  FilesTest() { host.attach(p); }

  // The pending error, cleared as the boundary's report would clear it.
  int take_error() {
    const int error = p.steps().pending_error();
    if (error) p.step(1);
    return error;
  }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> listing() { return dir.listing(); }
};

// Checks inside a forked child return text, since a gtest failure recorded there would never reach
// the parent. For example, ("open", 53, 70) gives "open: 53 instead of 70; ", and equal values
// give an empty string.
std::string expect_eq(const std::string& what, long got, long want) {
  return got == want ? "" : what + ": " + std::to_string(got) + " instead of " + std::to_string(want) + "; ";
}

TEST_F(FilesTest, ExistsMeansAFileNotAFolder) {
  write_file("a.txt", "x");
  fs::create_directory("folder");
  EXPECT_TRUE(p.file_exists("a.txt"));
  EXPECT_FALSE(p.file_exists("folder"));
  EXPECT_FALSE(p.file_exists("missing"));
  p.steps().raise_runtime_error(62);
  EXPECT_FALSE(p.file_exists("a.txt"));  // nothing happens while an error is pending
}

TEST_F(FilesTest, OpenFailuresAndTheirNumbers) {
  write_file("plain", "x");
  fs::create_directory("folder");
  struct Case {
    const char* name;
    FileMode mode;
    int error;
  };
  // A missing name in an existing folder is 53, a path whose folder part fails is 76. The two
  // folder rows differ because Linux opens a directory for reading and then fails the read, while
  // opening it for output is refused outright.
  const Case cases[] = {
      {"missing", FileMode::Input, 53},
      {"nowhere/missing", FileMode::Input, 76},
      {"plain/missing", FileMode::Input, 76},   // a file where a folder should be
      {"folder", FileMode::Input, 75},          // the first byte cannot be read
      {"folder", FileMode::Output, 70},
      {"nowhere/new", FileMode::Output, 76},
      {"plain/new", FileMode::Output, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.open_file(c.name, c.mode, 1);
    EXPECT_EQ(take_error(), c.error);
    // The file is not open: every read or write reports 52, and the close does nothing.
    std::string text = "kept";
    p.input_string_field(1, text);
    EXPECT_EQ(take_error(), 52);
    // Error 52 leaves the caller's string alone, unlike error 62 at the end of the file, which
    // empties it.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(p.input_number_field(1), 0);
    EXPECT_EQ(take_error(), 52);
    p.print_to_file(1, "x", false, true);
    EXPECT_EQ(take_error(), 52);
    p.close_file(1);
    EXPECT_EQ(take_error(), 0);
  }
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_EQ(read_file("plain"), "x");
  EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "plain"}));
}

TEST_F(FilesTest, OnlyFileNumberOne) {
  write_file("a", "1\r\n");
  p.open_file("a", FileMode::Input, 2);
  EXPECT_EQ(take_error(), 52);
  p.open_file("a", FileMode::Input, 1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(p.input_number_field(2), 0);
  EXPECT_EQ(take_error(), 52);
  EXPECT_EQ(p.input_number_field(1), 1);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(FilesTest, ReadsFieldsThenReportsTheEnd) {
  // The comma ends the first field and its outer blanks are dropped. The number takes 7 and skips
  // the blank and the CR LF, so the next field starts at "second". Byte 0x1A ends the file there,
  // and "hidden" is never read.
  write_file("a", " Name One , 7 \r\nsecond\x1a" "hidden\r\n");
  p.open_file("a", FileMode::Input, 1);
  std::string text;
  p.input_string_field(1, text);
  EXPECT_EQ(text, "Name One");
  EXPECT_EQ(p.input_number_field(1), 7);
  p.input_string_field(1, text);
  EXPECT_EQ(text, "second");
  EXPECT_EQ(take_error(), 0);
  p.input_string_field(1, text);
  EXPECT_EQ(take_error(), 62);
  EXPECT_EQ(text, "");
  p.close_file(1);
  p.close_file(1);  // not open any more: nothing
  EXPECT_EQ(take_error(), 0);
}

TEST_F(FilesTest, FileStartingWithTheEndMarkIsEmpty) {
  // The literal is split because "\x1a1" would be read as one longer hex escape.
  write_file("a", "\x1a" "1\r\n");
  p.open_file("a", FileMode::Input, 1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(p.input_number_field(1), 0);
  EXPECT_EQ(take_error(), 62);
}

TEST_F(FilesTest, WritesBytesBlankAndLineEnd) {
  p.open_file("out", FileMode::Output, 1);
  // The length is given explicitly, as the text holds a NUL byte that would otherwise cut it
  // short.
  p.print_to_file(1, std::string("a\0\xff", 3), false, true);
  p.print_to_file(1, " 12", true, true);
  p.print_to_file(1, "tail", false, false);
  p.close_file(1);
  EXPECT_EQ(take_error(), 0);
  // 15 bytes: 3 and a line end, " 12" with its added blank and a line end, then 4 for "tail",
  // which asks for neither.
  EXPECT_EQ(read_file("out"), std::string("a\0\xff\r\n 12 \r\ntail", 15));
  EXPECT_EQ(listing(), std::vector<std::string>{"out"});
}

TEST_F(FilesTest, RewriteReplacesTheFileOnlyAtTheGamesClose) {
  write_file("t", "old content\r\n");
  ::chmod("t", 0640);
  p.open_file("t", FileMode::Output, 1);
  p.print_to_file(1, "new", false, true);
  EXPECT_EQ(read_file("t"), "old content\r\n");  // still whole while the rewrite runs
  p.close_file(1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(read_file("t"), "new\r\n");
  // The replacement carries over the old file's mode bits rather than taking those of a new file.
  EXPECT_EQ(fs::status("t").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(listing(), std::vector<std::string>{"t"});
}

TEST_F(FilesTest, NewFileTakesTheUsualPermissionsLessTheUmask) {
  // The umask belongs to the whole process, so it is fixed for a known result, 0666 less 022 being
  // 0644, and put back before the checks.
  const mode_t old_mask = ::umask(022);
  p.open_file("new", FileMode::Output, 1);
  p.print_to_file(1, "x", false, true);
  p.close_file(1);
  ::umask(old_mask);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(fs::status("new").permissions() & fs::perms::all, fs::perms(0644));
}

TEST_F(FilesTest, EndOfProgramMidRewriteKeepsTheOldFile) {
  write_file("t", "old\r\n");
  p.open_file("t", FileMode::Output, 1);
  p.print_to_file(1, "half", false, true);
  // Unlike close_file, close_all abandons the rewrite: the old content stays and the temporary
  // file goes.
  p.files().close_all();
  EXPECT_EQ(read_file("t"), "old\r\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"t"});
  // A file that did not exist is not created by an unfinished rewrite.
  p.open_file("fresh", FileMode::Output, 1);
  p.print_to_file(1, "x", false, true);
  p.files().close_all();
  EXPECT_FALSE(fs::exists("fresh"));
}

TEST_F(FilesTest, RewriteThroughALinkReplacesItsTarget) {
  fs::create_directory("real");
  write_file("real/t", "old\r\n");
  fs::create_symlink("real/t", "link");
  p.open_file("link", FileMode::Output, 1);
  p.print_to_file(1, "new", false, true);
  p.close_file(1);
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_EQ(read_file("real/t"), "new\r\n");
}

TEST_F(FilesTest, ReadOnlyFileRefusesTheRewriteAndKeepsItsContent) {
  write_file("t", "old\r\n");
  ::chmod("t", 0444);
  write_file("hidden", "secret");
  ::chmod("hidden", 0);
  // The folder itself is writable by anybody, so the refusal with 70 must come from the mode of
  // the file.
  const std::string complaints = testing::in_child([&] {
    std::string out;
    p.open_file("t", FileMode::Output, 1);
    out += expect_eq("open for writing", take_error(), 70);
    p.print_to_file(1, "new", false, true);
    out += expect_eq("write after it", take_error(), 52);
    p.close_file(1);
    if (read_file("t") != "old\r\n") out += "old content lost; ";
    p.open_file("hidden", FileMode::Input, 1);
    out += expect_eq("open an unreadable file", take_error(), 70);
    return out;
  }, true);
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(listing(), (std::vector<std::string>{"hidden", "t"}));
}

TEST_F(FilesTest, FailedWriteVoidsTheRewriteLaterWritesStillTry) {
  write_file("t", "old\r\n");
  const std::string complaints = testing::in_child([&] {
    std::string out;
    // The failing write: a file-size limit, under the program's own signal settings (a limit would
    // otherwise kill the process).
    ignore_write_signals();
    const rlimit limit{8, 8};  // writes past 8 bytes fail with EFBIG
    ::setrlimit(RLIMIT_FSIZE, &limit);
    p.open_file("t", FileMode::Output, 1);
    out += expect_eq("open", take_error(), 0);
    p.print_to_file(1, "12345", false, true);  // 7 bytes: fits
    out += expect_eq("first write", take_error(), 0);
    p.print_to_file(1, "too long", false, true);
    out += expect_eq("second write", take_error(), 75);
    p.print_to_file(1, "again", false, true);
    out += expect_eq("third write", take_error(), 75);
    p.close_file(1);
    out += expect_eq("close", take_error(), 0);
    if (read_file("t") != "old\r\n") out += "old content lost: " + read_file("t") + "; ";
    return out;
  }, false);
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(listing(), std::vector<std::string>{"t"});
}

TEST_F(FilesTest, NothingHappensWhileAnErrorIsPending) {
  write_file("a", "1\r\n");
  p.steps().raise_runtime_error(6);
  p.open_file("a", FileMode::Input, 1);
  p.open_file("b", FileMode::Output, 1);
  // The error raised first is still the one pending; neither open replaced it.
  EXPECT_EQ(take_error(), 6);
  EXPECT_FALSE(fs::exists("b"));
  EXPECT_EQ(p.input_number_field(1), 0);
  EXPECT_EQ(take_error(), 52);  // the open did nothing
}

}  // namespace
}  // namespace dovrin
