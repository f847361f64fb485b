// A path opened below a folder follows no link at any step and never
// leaves the folder, by openat2 and by the part-by-part way alike.
#include "platform/sys/local_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;

// Opens a set of relative paths below one folder with two functions and expects the same result
// from both. The fixture builds a small tree with files, links and a FIFO, and keeps a descriptor
// of its top folder, from which the paths are resolved. A case names either the errno of a refusal
// or the content to read. Combine pairs 17 paths with 2 ways, which makes 34 tests.
struct BeneathCase {
  std::string name;
  std::string path;
  int error;               // 0: it opens
  std::string content;     // what it reads, for a file
};
struct Way {
  std::string name;
  std::function<int(int, std::string_view, int)> open;
};
class OpenBeneath : public ::testing::TestWithParam<std::tuple<BeneathCase, Way>> {
 protected:
  void SetUp() override {
    const fs::path top = tmp_.path() / "top";
    fs::create_directories(top / "d" / "e");
    std::ofstream(top / "a.txt") << "a";
    std::ofstream(top / "d" / "e" / "f.txt") << "f";
    std::ofstream(tmp_.path() / "outside.txt") << "outside";
    // This link stays inside top and is still refused, so staying below the folder is not enough.
    fs::create_symlink("a.txt", top / "link.txt");
    fs::create_directory_symlink("d/e", top / "linked");
    fs::create_symlink(tmp_.path() / "outside.txt", top / "out.txt");
    // Leads to the folder above top, so up/outside.txt names a file that exists; its refusal
    // cannot come from a missing target.
    fs::create_directory_symlink(tmp_.path(), top / "up");
    // The target does not exist, yet ELOOP is expected and not ENOENT: the link itself is refused.
    fs::create_symlink("nowhere", top / "dangling");
    ASSERT_EQ(::mkfifo((top / "fifo").c_str(), 0600), 0);
    // O_PATH gives a descriptor that serves as a starting point for lookups but cannot be read
    // from.
    folder_ = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_, 0);
  }
  void TearDown() override {
    // TearDown() also runs when an assertion ended SetUp() early, and folder_ is then still -1.
    if (folder_ >= 0) ::close(folder_);
  }
  testsupport::TempFolder tmp_;
  int folder_ = -1;
};

TEST_P(OpenBeneath, OpensOnlyWhatLiesBelowWithoutALink) {
  const auto& [c, way] = GetParam();
  errno = 0;
  // Without O_NONBLOCK, opening the FIFO for reading would wait for a writer that never comes.
  const int fd = way.open(folder_, c.path, O_RDONLY | O_NONBLOCK);
  // Saved at once, because the checks and close() below may change errno.
  const int error = errno;
  if (c.error != 0) {
    EXPECT_LT(fd, 0);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    if (fd >= 0) ::close(fd);
    return;
  }
  ASSERT_GE(fd, 0) << std::strerror(error);
  char buf[16] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  // A failed read gives -1, which is taken as length 0 here and not cast to a huge size. The FIFO
  // case has no content to compare.
  if (!c.content.empty()) EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), c.content);
}

// d/../a.txt would end inside the folder but still expects EINVAL: a parent step is refused
// wherever it leads. Names join both parts, as in AFile_Openat2.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenBeneath,
    ::testing::Combine(
        ::testing::Values(BeneathCase{"AFile", "a.txt", 0, "a"}, BeneathCase{"ADeeperFile", "d/e/f.txt", 0, "f"},
                          BeneathCase{"AFifoWithoutWaiting", "fifo", 0, ""},
                          BeneathCase{"ALinkToAFileBeside", "link.txt", ELOOP, ""},
                          BeneathCase{"ALinkOut", "out.txt", ELOOP, ""},
                          BeneathCase{"AFolderThatIsALink", "linked/f.txt", ELOOP, ""},
                          BeneathCase{"AFolderThatLinksOut", "up/outside.txt", ELOOP, ""},
                          BeneathCase{"ADanglingLink", "dangling", ELOOP, ""},
                          BeneathCase{"NothingThere", "d/nosuch", ENOENT, ""},
                          BeneathCase{"NoFolderThere", "nosuch/f.txt", ENOENT, ""},
                          BeneathCase{"AFileForAFolder", "a.txt/f.txt", ENOTDIR, ""},
                          BeneathCase{"ParentStep", "../outside.txt", EINVAL, ""},
                          BeneathCase{"ParentStepInside", "d/../a.txt", EINVAL, ""},
                          BeneathCase{"DotStep", "./a.txt", EINVAL, ""},
                          BeneathCase{"EmptyPart", "d//e/f.txt", EINVAL, ""},
                          BeneathCase{"Absolute", "/etc/passwd", EINVAL, ""}, BeneathCase{"Empty", "", EINVAL, ""}),
        ::testing::Values(Way{"Openat2", openBeneath}, Way{"ByParts", openBeneathByParts})),
    [](const auto& info) { return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace lumora::sys
