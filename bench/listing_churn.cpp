// The host's memory while another program churns its upload folder: a
// folder of FILES names (100,000), in which a child process makes and
// removes CHURN names (1,500,000) in batches, while THREADS threads (8, as
// a host's socket and page threads) ask the process's one listing for
// missing names as requests would. The anonymous memory (RssAnon) after the
// first listing, at each tenth of the churn, at its end and after
// malloc_trim, with what the allocator holds in use and free (mallinfo2),
// so that the figure can be read against the bound: at most twice what it
// was after the first listing.
// Each asking thread waits PAUSE microseconds (1,000) between look-ups.
//   lumora-listing-churn [--files N] [--churn N] [--threads N] [--pause US] [--folder DIR]
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/folder_listing.h"

namespace fs = std::filesystem;

namespace {

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

void report(const char* when, long baseKb) {
  const struct mallinfo2 m = ::mallinfo2();
  const long anon = statusKb("RssAnon");
  std::printf("%-22s RssAnon %7ld kB (%.2fx)  in use %7zu kB  free in arenas %7zu kB  mmapped %7zu kB\n", when, anon,
              baseKb > 0 ? double(anon) / double(baseKb) : 1.0, (m.uordblks + m.hblkhd) / 1024, m.fordblks / 1024,
              m.hblkhd / 1024);
  std::fflush(stdout);
}

// The child: made and removed names, `batch` at a time, told back through
// `done` after each tenth of `total`.
[[noreturn]] void churn(const fs::path& dir, long total, int start, int done) {
  char go;
  if (::read(start, &go, 1) != 1) ::_exit(1);
  const long batch = 1000;
  char name[512];
  long made = 0, tenth = std::max(1L, total / 10);
  while (made < total) {
    for (long i = 0; i < batch; ++i) {
      std::snprintf(name, sizeof name, "%s/churn-%ld-20270102000000name.gif", dir.c_str(), made + i);
      const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    for (long i = 0; i < batch; ++i) {
      std::snprintf(name, sizeof name, "%s/churn-%ld-20270102000000name.gif", dir.c_str(), made + i);
      ::unlink(name);
    }
    const long before = made;
    made += batch;
    if (made / tenth != before / tenth && ::write(done, "t", 1) != 1) ::_exit(1);
  }
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  long files = 100000, total = 1500000;
  int threads = 8;
  long pauseUs = 1000;
  fs::path dir = fs::temp_directory_path() / ("lumora-listing-churn-" + std::to_string(::getpid()));
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--files") files = std::atol(argv[i + 1]);
    else if (a == "--churn") total = std::atol(argv[i + 1]);
    else if (a == "--threads") threads = std::atoi(argv[i + 1]);
    else if (a == "--pause") pauseUs = std::atol(argv[i + 1]);
    else if (a == "--folder") dir = argv[i + 1];
    else return std::fprintf(stderr, "usage: lumora-listing-churn [--files N] [--churn N] [--threads N] [--pause US] [--folder DIR]\n"), 2;
  }
  fs::create_directories(dir);
  for (long i = 0; i < files; ++i) std::ofstream(dir / ("2026010100" + std::to_string(1000000 + i) + "staff.gif"));
  int start[2], done[2];
  if (::pipe(start) != 0 || ::pipe(done) != 0) return 1;
  const pid_t child = ::fork();
  if (child == 0) churn(dir, total, start[0], done[1]);

  // The first listing, asked as a request would.
  lumora::http::caselessEntry(dir, "missing-first.gif");
  const long base = statusKb("RssAnon");
  std::printf("%ld names, %ld made and removed, %d threads asking\n", files, total, threads);
  report("after the first listing", base);

  std::atomic<bool> stop{false};
  std::atomic<long> asked{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < threads; ++t)
    askers.emplace_back([&, t] {
      for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
        lumora::http::caselessEntry(dir, "Missing-" + std::to_string(t) + "-" + std::to_string(n % 1000) + ".GIF");
        asked.fetch_add(1, std::memory_order_relaxed);
        if (pauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
      }
    });
  if (::write(start[1], "g", 1) != 1) return 1;
  long peak = base;
  char tick;
  for (int tenth = 1; tenth <= 10 && ::read(done[0], &tick, 1) == 1; ++tenth) {
    peak = std::max(peak, statusKb("RssAnon"));
    report(("churn " + std::to_string(tenth * 10) + "%").c_str(), base);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A last look-up takes in what was told at the end.
  lumora::http::caselessEntry(dir, "missing-last.gif");
  stop = true;
  for (auto& t : askers) t.join();
  report("at the end", base);
  const auto state = lumora::http::folderListing(dir);
  std::printf("the listing: %zu names, %zu kB, %llu readings; %ld look-ups; highest %ld kB (%.2fx)\n", state.names,
              state.bytes / 1024, static_cast<unsigned long long>(state.reads), asked.load(), peak,
              double(peak) / double(base));
  ::malloc_trim(0);
  report("after malloc_trim", base);
  fs::remove_all(dir);
  return 0;
}
