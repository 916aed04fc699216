// The high-score file's rewrite on real folders: it stays the same file (type, owner, mode, links,
// extended attributes), holds the new table, reports as a plain rewrite would, and leaves no
// temporary file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/files.h"
#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "platform/process_start.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::read_file;
using testing::repeat;
using testing::write_file;

namespace fs = std::filesystem;

const std::string kOldTable = repeat("-\r\n 0 \r\n", 15) + " 2 \r\n";
// The default table after "New" scored 40, with the display mode 0.
const std::string kNewTable = "New\r\n 40 \r\n" + repeat("-\r\n 0 \r\n", 14) + " 0 \r\n";

// "error@step" for each report, in order.
std::string reports_text(const HeadlessHost& host) {
  std::string out;
  for (const HeadlessHost::Report& r : host.reports) {
    if (!out.empty()) out += ' ';
    out += std::to_string(testing::report_error(r)) + "@" + std::to_string(testing::report_step(r));
  }
  return out;
}

// The same error at every write step of the rewrite: 213 and 214 fifteen times, then 216.
std::string every_write_reports(int error) {
  std::string out;
  const std::string e = std::to_string(error);
  for (int r = 1; r <= 15; ++r) out += e + "@213 " + e + "@214 ";
  return out + e + "@216";
}

// What a user sees of a name without reading the file.
struct Node {
  bool exists = false;
  mode_t type = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t perms = 0;
  dev_t rdev = 0;
  nlink_t links = 0;
  ino_t ino = 0;
  std::string link_text;  // where a link points
  std::vector<std::pair<std::string, std::string>> attributes;  // extended ones, ACLs among them: name, value
};

std::vector<std::pair<std::string, std::string>> attributes_of(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return out;
  std::string names(static_cast<size_t>(size), '\0');
  names.resize(static_cast<size_t>(std::max<ssize_t>(0, ::listxattr(path.c_str(), names.data(), names.size()))));
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    std::string value(static_cast<size_t>(std::max<ssize_t>(0, ::getxattr(path.c_str(), name, nullptr, 0))), '\0');
    value.resize(static_cast<size_t>(std::max<ssize_t>(0, ::getxattr(path.c_str(), name, value.data(), value.size()))));
    out.emplace_back(name, value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

Node node_of(const std::string& path, bool follow) {
  Node n;
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return n;
  n = {true, st.st_mode & S_IFMT, st.st_uid, st.st_gid, st.st_mode & 07777, st.st_rdev, st.st_nlink, st.st_ino, {}, {}};
  if (!follow && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    n.link_text = fs::read_symlink(path, ec).string();
  }
  if (follow) n.attributes = attributes_of(path);
  return n;
}

// Sets or clears a folder's or file's immutable flag, as chattr does. False where the filesystem has none.
bool set_immutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Runs setfacl with `arguments`: "" or why no ACL can be set here.
std::string set_acl(const std::string& arguments) {
  if (std::system("command -v setfacl >/dev/null") != 0) return "setfacl is not installed (Debian's acl)";
  if (std::system(("setfacl " + arguments + " 2>/dev/null").c_str()) != 0) return "no ACLs on this filesystem";
  return "";
}

// A fresh folder of its own for every test, which anybody may write; whatever a case mounted or made
// immutable there is undone even when the test fails.
struct Folder : ::testing::Test {
  testing::TempCurrentDir dir{testing::TempCurrentDir::kAnybody};
  fs::path work = dir.path();           // where the save runs: `dir` unless a case moved
  std::vector<std::string> names_after;  // what the work folder must hold afterwards
  std::string table_after = kNewTable;   // what the table's file must hold afterwards
  bool no_table_after = false;           // a table the save was to make is not there
  int links_added = 0;                   // links made to the table while the save ran
  std::vector<fs::path> mounts, immutable;
  int reader = -1;                      // the read end of a FIFO table
  std::vector<int> held;                // descriptors kept open (with their locks) until the end
  void (*then)(Folder&) = nullptr;       // more to check once the row's facts are checked

  // Under the program's own signal settings: a reader that leaves a FIFO table, or a file-size
  // limit, fails the write instead of ending the process.
  void SetUp() override { ignore_write_signals(); }

  void TearDown() override {
    fs::current_path(dir.path());  // out of any mount below it
    for (const fs::path& path : immutable) set_immutable(path, false);
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
      if (::umount2(it->c_str(), 0) != 0) ::umount2(it->c_str(), MNT_DETACH);
    if (reader >= 0) ::close(reader);
    for (const int fd : held) ::close(fd);
  }

  // A small tmpfs at `name` in the folder, made the work folder. "" or why there is none.
  std::string mount_tmpfs(const std::string& name, const char* options) {
    const fs::path path = dir.path() / name;
    fs::create_directory(path);
    if (::mount("dovrin-test", path.c_str(), "tmpfs", 0, options) != 0)
      return std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
    mounts.push_back(path);
    work = path;
    fs::current_path(work);
    return "";
  }

  std::vector<std::string> listing() const { return testing::names_in(work); }
};

// One rewrite as the game makes it: `name` with `score` points into the default table. The reports made.
std::string save_entry(Folder& f, const char* name, float score, void (*after_open)(Folder&)) {
  testing::HeadlessGame t{testing::HeadlessGame::kHere};
  Platform& p = t.p;
  Game& g = t.g;
  t.default_table();
  g.display_mode = 0;
  g.player_name = name;
  g.score = score;
  g.insert_high_score();
  std::function<void()> presenter_hook = p.steps().boundary_hook;
  if (after_open) {
    // The first boundary of the rewrite is the one after its open.
    p.steps().boundary_hook = [&, done = false]() mutable {
      if (presenter_hook) presenter_hook();
      if (!done) after_open(f);
      done = true;
    };
    p.steps().mark_pending_work();
  }
  g.save_high_scores();
  return reports_text(t.host);
}

// "New" with 40 points, the save every row makes.
std::string save_new_entry(Folder& f, void (*after_open)(Folder&)) { return save_entry(f, "New", 40, after_open); }

// The reports of a start's load (or creation) of the table.
std::string start_reports() {
  testing::HeadlessGame t{testing::HeadlessGame::kHere};
  t.g.load_high_scores();
  return reports_text(t.host);
}

struct Case {
  const char* name;
  bool needs_root;
  bool ordinary_user;  // saved by "nobody", not by root
  // Builds the folder: "" or why the case cannot run here.
  std::string (*prepare)(Folder&);
  void (*after_open)(Folder&);
  // Expected afterwards:
  bool same_file;             // the very file (inode) that was there holds the new table
  std::string (*table)(Folder&);  // the new table's bytes as read back; nullptr where they cannot be
  std::string reports;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string old_table_file(Folder& f) {
  write_file("Morvale.top", kOldTable);
  f.names_after = {"Morvale.top"};
  return "";
}

std::string read_table(Folder&) { return read_file("Morvale.top"); }

// Fills the work folder's disk to its last byte with "filler": "" or why it did not fill up.
std::string fill_the_disk() {
  std::ofstream filler("filler", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  std::ofstream("probe") << "x";  // not even a line fits any more
  const bool full = fs::file_size("probe") == 0;
  fs::remove("probe");
  return full ? "" : "the disk did not fill up";
}

// The table, and a second name for it, so that the save rewrites it in place.
std::string hard_linked_table(Folder& f, const std::string& bytes) {
  write_file("Morvale.top", bytes);
  ::link("Morvale.top", "other name");
  f.names_after = {"Morvale.top", "other name"};
  return "";
}

std::string read_other_name(Folder&) { return read_file("other name"); }

// The save's own temporary file, removed as a cleanup that cannot tell it is live would remove it.
void remove_own_temp_file(Folder& f) {
  const std::string own = ".Morvale.top." + std::to_string(::getpid()) + ".";
  for (const std::string& name : f.listing())
    if (name.rfind(own, 0) == 0) fs::remove(name);
}

std::string fifo_with_reader(Folder& f) {
  if (::mkfifo("Morvale.top", 0640) != 0) return std::string("no FIFO here: ") + std::strerror(errno);
  f.reader = ::open("Morvale.top", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  f.names_after = {"Morvale.top"};
  return "";
}

std::string read_fifo(Folder& f) {
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(f.reader, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  return out;
}

// A run killed with SIGKILL mid-save leaves its temporary file; beside it, names that only look like one.
std::string killed_mid_save(Folder& f) {
  old_table_file(f);
  int ready[2];
  if (::pipe(ready) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    HeadlessHost host;
    Platform p{host};
    host.attach(p);
    p.open_file("Morvale.top", FileMode::Output, 1);
    p.print_to_file(1, "Half", false, true);
    p.print_to_file(1, " 9", true, true);
    const char done = 1;
    if (::write(ready[1], &done, 1) != 1) _exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char done = 0;
  const bool wrote = ::read(ready[0], &done, 1) == 1;
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(wrote) << "the killed run did not get to write";
  const std::string gone = std::to_string(pid);
  const std::vector<std::string> left = f.listing();
  const auto leftover = std::count_if(left.begin(), left.end(), [&](const std::string& name) {
    return name.rfind(".Morvale.top." + gone + ".", 0) == 0;
  });
  EXPECT_EQ(leftover, 1) << "the kill should have left one temporary file";
  // A live writer's, whose pid this process cannot see (its writer runs in another PID namespace).
  const std::string live = ".Morvale.top." + gone + ".1.tmp";
  const int writer = ::open(live.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  if (writer < 0 || ::fcntl(writer, F_OFD_SETLK, &lock) != 0) return std::string("no lock: ") + std::strerror(errno);
  f.held.push_back(writer);
  write_file(".Morvale.top.1.0.tmp", "gone");  // a leftover, though a process of that pid runs
  const std::vector<std::string> look_alike = {
      live,
      ".Morvale.top." + gone + ".tmp",        // no counter
      ".Morvale.top." + gone + ".0.tmp~",     // something after the pattern
      ".Morvale.top.0" + gone + ".0.tmp",     // a pid the program never writes
      ".other.top." + gone + ".0.tmp",        // another file's
  };
  for (const std::string& name : look_alike) write_file(name, "keep");
  const std::string folder = ".Morvale.top." + gone + ".99.tmp";  // not a file
  fs::create_directory(folder);
  f.names_after = look_alike;
  f.names_after.push_back(folder);
  f.names_after.push_back("Morvale.top");
  std::sort(f.names_after.begin(), f.names_after.end());
  return "";
}

const Case kCases[] = {
    {"PlainFile", false, false,
     [](Folder& f) {
       old_table_file(f);
       ::chmod("Morvale.top", 0640);
       return std::string();
     },
     nullptr, false, read_table, ""},
    {"LinkToACharacterDevice", true, false,
     [](Folder& f) {
       // The machine's null device, made here: a link to /dev/null itself is never risked.
       if (::mknod("null", S_IFCHR | 0620, ::makedev(1, 3)) != 0) return std::string("mknod: ") + std::strerror(errno);
       const int fd = ::open("null", O_WRONLY | O_CLOEXEC);
       if (fd < 0) return std::string("devices cannot be opened in this folder: ") + std::strerror(errno);
       ::close(fd);
       ::symlink("null", "Morvale.top");
       f.names_after = {"Morvale.top", "null"};
       return std::string();
     },
     nullptr, true, nullptr, ""},
    {"AnotherUsersFileSavedByRoot", true, false,
     [](Folder& f) {
       old_table_file(f);
       if (::chown("Morvale.top", 1234, 5678) != 0) return std::string("chown: ") + std::strerror(errno);
       ::chmod("Morvale.top", 0664);
       return std::string();
     },
     nullptr, false, read_table, ""},
    {"AnotherUsersGroupFileSavedByAnOrdinaryUser", true, true,
     [](Folder& f) {
       old_table_file(f);
       if (::chown("Morvale.top", 1234, 65534) != 0) return std::string("chown: ") + std::strerror(errno);
       ::chmod("Morvale.top", 0664);  // the group "nobody" may write
       return std::string();
     },
     nullptr, true, read_table, ""},
    {"HardLink", false, false, [](Folder& f) { return hard_linked_table(f, kOldTable); }, nullptr, true,
     read_other_name, ""},
    {"ImmutableFolder", true, false,
     [](Folder& f) {
       old_table_file(f);
       if (!set_immutable(f.dir.path(), true)) return std::string("no immutable flag on this filesystem");
       f.immutable.push_back(f.dir.path());
       return std::string();
     },
     nullptr, true, read_table, ""},
    {"FullDisk", true, false,
     [](Folder& f) {
       if (std::string why = f.mount_tmpfs("disk", "size=16k"); !why.empty()) return why;
       old_table_file(f);
       f.names_after = {"Morvale.top", "filler"};
       return fill_the_disk();
     },
     nullptr, true, read_table, ""},
    {"FullDiskAndAnEmptyFile", true, false,
     [](Folder& f) {
       if (std::string why = f.mount_tmpfs("disk", "size=16k"); !why.empty()) return why;
       write_file("Morvale.top", "");  // holds no block the new table could go to
       f.names_after = {"Morvale.top", "filler"};
       f.table_after = "";  // the save is lost, and says so at the close
       return fill_the_disk();
     },
     nullptr, true, read_table, "75@217"},
    {"FullDiskAndNoTable", true, false,
     [](Folder& f) {
       if (std::string why = f.mount_tmpfs("disk", "size=16k"); !why.empty()) return why;
       f.names_after = {"filler"};
       f.no_table_after = true;  // not even an empty one
       f.then = [](Folder&) {
         fs::remove("filler");
         EXPECT_EQ(start_reports(), "") << "the next start, with room";
         EXPECT_EQ(read_file("Morvale.top"), kOldTable);
       };
       return fill_the_disk();
     },
     nullptr, false, nullptr, "75@217"},
    {"NoInodeLeft", true, false,
     [](Folder& f) {
       if (std::string why = f.mount_tmpfs("disk", "size=64k,nr_inodes=2"); !why.empty()) return why;
       return old_table_file(f);  // the folder and the table take both inodes
     },
     nullptr, true, read_table, ""},
    {"DanglingLink", false, false,
     [](Folder& f) {
       fs::create_directory("tables");
       ::symlink("tables/Morvale.top", "Morvale.top");
       f.names_after = {"Morvale.top", "tables"};
       return std::string();
     },
     nullptr, false, [](Folder&) { return read_file("tables/Morvale.top"); }, ""},
    {"FifoWithAReader", false, false, fifo_with_reader, nullptr, true, read_fifo, ""},
    {"FifoWhoseReaderLeaves", false, false, fifo_with_reader,
     [](Folder& f) {
       ::close(f.reader);
       f.reader = -1;
     },
     true, nullptr, every_write_reports(75)},
    {"KilledMidSaveThenSavedAgain", false, false, killed_mid_save, nullptr, false, read_table, ""},
    {"HardLinkAndAShorterTable", false, false,
     [](Folder& f) {
       // The old rank 15 has a long name that the new entry pushes off.
       return hard_linked_table(f, repeat("-\r\n 0 \r\n", 14) + std::string(60, 'L') + "\r\n 0 \r\n 2 \r\n");
     },
     nullptr, true, read_other_name, ""},
    {"DefaultAclOnTheFolderNoneOnTheTable", false, false,
     [](Folder& f) {
       old_table_file(f);
       ::chmod("Morvale.top", 0660);
       return set_acl("-d -m u:1234:rw .");  // what a new file here would take
     },
     nullptr, true, read_table, ""},
    {"TableWithAnAclOfItsOwn", false, false,
     [](Folder& f) {
       old_table_file(f);
       ::chmod("Morvale.top", 0640);
       return set_acl("-m u:1234:rw Morvale.top");
     },
     nullptr, true, read_table, ""},
    {"DefaultAclOnTheFolderAndTheTableMadeThere", false, false,
     [](Folder& f) {
       if (std::string why = set_acl("-d -m u:1234:rw ."); !why.empty()) return why;
       old_table_file(f);  // made after the ACL: it took the folder's, as the new one does
       return std::string();
     },
     nullptr, false, read_table, ""},
    {"SecondLinkMadeWhileTheSaveRuns", false, false, old_table_file,
     [](Folder& f) {
       ::link("Morvale.top", "other name");
       f.links_added = 1;
       f.names_after = {"Morvale.top", "other name"};
     },
     true, read_other_name, ""},
    {"TableMadeImmutableWhileTheSaveRuns", true, false,
     [](Folder& f) {
       hard_linked_table(f, kOldTable);
       f.table_after = kOldTable;
       if (!set_immutable("Morvale.top", true) || !set_immutable("Morvale.top", false))
         return std::string("no immutable flag on this filesystem");
       return std::string();
     },
     [](Folder& f) {
       set_immutable("Morvale.top", true);
       f.immutable.push_back(f.work / "Morvale.top");
     },
     true, read_other_name, "70@217"},
    {"TemporaryFileRemovedWhileTheSaveRuns", false, false, old_table_file, remove_own_temp_file, true, read_table, ""},
    {"TemporaryFileRemovedAndTheTableReplacedMeanwhile", false, false, old_table_file,
     [](Folder& f) {
       remove_own_temp_file(f);
       // Another game saves in the same folder meanwhile and replaces the table.
       const std::string other = testing::in_child([&] { return save_entry(f, "Other", 30, nullptr); }, false);
       EXPECT_EQ(other, "") << "the other game's save";
       EXPECT_EQ(read_file("Morvale.top").substr(0, 6), "Other\r") << "the other game's save";
     },
     false, read_table, ""},
};

struct Rewrites : Folder, ::testing::WithParamInterface<Case> {};

TEST_P(Rewrites, StayTheSameFileWithTheNewTable) {
  const Case& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root (mknod, chown, chattr, mount)";
  if (const std::string why = c.prepare(*this); !why.empty()) GTEST_SKIP() << why;
  const Node name_before = node_of("Morvale.top", false);
  const Node file_before = node_of("Morvale.top", true);
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);

  const std::string reports = c.ordinary_user ? testing::in_child([&] { return save_new_entry(*this, nullptr); }, true)
                                              : save_new_entry(*this, c.after_open);

  EXPECT_EQ(reports, c.reports);
  const Node name_after = node_of("Morvale.top", false);
  EXPECT_EQ(name_after.type, name_before.type);
  EXPECT_EQ(name_after.link_text, name_before.link_text);
  const Node file_after = node_of("Morvale.top", true);
  EXPECT_EQ(listing(), names_after);
  if (no_table_after) {
    EXPECT_FALSE(file_after.exists);
    if (then) then(*this);
    return;
  }
  ASSERT_TRUE(file_after.exists);
  if (file_before.exists) {
    EXPECT_EQ(file_after.type, file_before.type);
    EXPECT_EQ(file_after.uid, file_before.uid);
    EXPECT_EQ(file_after.gid, file_before.gid);
    EXPECT_EQ(file_after.perms, file_before.perms);
    EXPECT_EQ(file_after.rdev, file_before.rdev);
    EXPECT_EQ(file_after.links, file_before.links + links_added);
    EXPECT_EQ(file_after.attributes, file_before.attributes);
    if (c.same_file) {
      EXPECT_EQ(file_after.ino, file_before.ino);
    }
  } else {
    EXPECT_EQ(file_after.type, S_IFREG);
    EXPECT_EQ(file_after.uid, ::geteuid());
    EXPECT_EQ(file_after.perms, 0666 & ~umask_now);
  }
  if (c.table) {
    EXPECT_EQ(c.table(*this), table_after);
  }
  if (then) then(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rewrites, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(Folder, EmergencyRemovalTakesTheUnfinishedRewritesFileOnly) {
  remove_unfinished_rewrite();  // no rewrite yet: nothing
  write_file("Morvale.top", kOldTable);
  write_file("unrelated", "x");
  HeadlessHost host;
  Platform p{host};
  host.attach(p);
  p.open_file("Morvale.top", FileMode::Output, 1);
  p.print_to_file(1, "Half", false, true);
  ASSERT_EQ(listing().size(), 3u) << "a temporary file while the rewrite runs";
  std::thread exit_path([] { remove_unfinished_rewrite(); });
  exit_path.join();
  remove_unfinished_rewrite();  // a second call finds nothing to do
  EXPECT_EQ(listing(), (std::vector<std::string>{"Morvale.top", "unrelated"}));
  EXPECT_EQ(read_file("Morvale.top"), kOldTable);
  p.files().close_all();

  // The next rewrite has its temporary file removable again, and finishes as usual.
  p.open_file("Morvale.top", FileMode::Output, 1);
  p.print_to_file(1, "Whole", false, true);
  p.close_file(1);
  EXPECT_EQ(p.steps().pending_error(), 0);
  EXPECT_EQ(read_file("Morvale.top"), "Whole\r\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"Morvale.top", "unrelated"}));
}

TEST_F(Folder, CriticalErrorMidRewriteLeavesTheOldFileAlone) {
  write_file("Morvale.top", kOldTable);
  HeadlessHost host;
  Platform p{host};
  const int status = run_headless(host, p, [&] {
    p.open_file("Morvale.top", FileMode::Output, 1);
    p.print_to_file(1, "Half", false, true);
    p.steps().critical_error(2);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"Morvale.top"});
  EXPECT_EQ(read_file("Morvale.top"), kOldTable);
}

// The file rewritten in place (here: one with a second name) is never cut at the open: closing the
// window at any boundary of the rewrite leaves the old table or, after the close, the new one.
TEST_F(Folder, InPlaceRewriteEndedAtAnyStepLeavesTheOldOrTheNewTable) {
  write_file("Morvale.top", kOldTable);
  ::link("Morvale.top", "other name");
  const ino_t ino = node_of("Morvale.top", true).ino;
  const int boundaries = 2 + 30 + 2;  // 211, 212, fifteen times 213 and 214, 216, 217
  for (int stop_at = 0; stop_at < boundaries; ++stop_at) {
    SCOPED_TRACE("stopped after boundary " + std::to_string(stop_at));
    write_file("Morvale.top", kOldTable);
    testing::HeadlessGame t{testing::HeadlessGame::kHere};
    t.default_table();
    t.g.player_name = "New";
    t.g.score = 40;
    t.g.insert_high_score();
    EXPECT_EQ(testing::end_request_at(t, stop_at, [&] { t.g.save_high_scores(); }), 0);
    EXPECT_EQ(read_file("other name"), stop_at == boundaries - 1 ? kNewTable : kOldTable);
    EXPECT_EQ(node_of("Morvale.top", true).ino, ino);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Morvale.top", "other name"}));
  }
}

}  // namespace
}  // namespace dovrin
