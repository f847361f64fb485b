// A program's window in a tmux pane of a server of its own: the bytes a
// terminal sends are sent to it as they are, its screen is read as the
// pane shows it, and the terminal's modes (stty's, and the terminal's own:
// keypad, cursor, alternate screen, scroll region, mouse) are read before
// the program starts and once it has ended, in the same pane.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace lumora::testsupport {

// Waits until `done` holds, looking every 20 ms; the minute is only a
// safety net for a busy machine, never a time a test counts on.
inline bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A terminfo entry's name as a test's name takes it: "xterm-256color" is
// "xterm256color".
inline std::string testNameOf(std::string term) {
  std::string out;
  for (const char c : term)
    if (c != '-') out += c;
  return out;
}

class TmuxWindow {
 public:
  static bool available() { return run("command -v tmux >/dev/null 2>&1") == 0; }

  // `command` is run by sh in `folder`, which keeps the pane's files.
  TmuxWindow(std::filesystem::path folder, const std::string& command, int rows = 25, int columns = 80)
      : folder_(std::move(folder)) {
    static std::atomic<int> counter{0};
    socket_ = "lumora-window-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::filesystem::create_directories(folder_);
    // The pane waits for a line before the program starts, so that the
    // modes read from outside are those it starts on; once it has ended
    // the pane says so and stays.
    std::ofstream(folder_ / "window.sh") << "stty -g >stty.before\n"
                                         << "printf '%s\\n' " << kReady << "\n"
                                         << "read go\n"
                                         << command << "\n"
                                         << "echo $? >status.new\n"
                                         << "stty -g >stty.after\n"
                                         << "mv status.new status\n"
                                         << "printf '\\n%s\\n' " << kEnded << "\n"
                                         << "exec sleep 100000\n";
    started_ = tmux("new-session -d -s w -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
                    quoted(folder_.string()) + " 'sh window.sh'") == 0 &&
               waitFor(kReady);
    if (!started_) return;
    before_ = terminalModes();
    tmux("send-keys -t w Enter");
  }
  ~TmuxWindow() { tmux("kill-server"); }
  TmuxWindow(const TmuxWindow&) = delete;
  TmuxWindow& operator=(const TmuxWindow&) = delete;

  bool started() const { return started_; }

  // The bytes as a terminal sends them, in one write.
  void send(std::string_view bytes) {
    std::string hex;
    char two[4];
    for (const char c : bytes) {
      std::snprintf(two, sizeof two, " %02x", static_cast<unsigned char>(c));
      hex += two;
    }
    tmux("send-keys -t w -H" + hex);
  }
  void type(const std::string& literal) { tmux("send-keys -t w -l -- " + quoted(literal)); }

  std::string screen() {
    const std::filesystem::path shot = folder_ / "screen.txt";
    tmux("capture-pane -p -t w >" + quoted(shot.string()));
    return readFile(shot);
  }
  // The screen with the lines the terminal wrapped joined again, as they
  // were printed.
  std::string printed() {
    const std::filesystem::path shot = folder_ / "printed.txt";
    tmux("capture-pane -p -J -t w >" + quoted(shot.string()));
    return readFile(shot);
  }
  // Waits until the screen shows the text.
  bool waitFor(std::string_view text) {
    return waitUntil([&] { return screen().find(text) != std::string::npos; });
  }
  // Waits until the screen shows one of the texts; the index of the one
  // it shows, or -1.
  int waitForOneOf(std::initializer_list<std::string_view> texts) {
    int shown = -1;
    waitUntil([&] {
      const std::string now = screen();
      int k = 0;
      for (const std::string_view t : texts) {
        if (now.find(t) != std::string::npos) return (shown = k) >= 0;
        ++k;
      }
      return false;
    });
    return shown;
  }
  // Waits until the screen no longer shows the text.
  bool waitForGone(std::string_view text) {
    return waitUntil([&] { return screen().find(text) == std::string::npos; });
  }
  // Waits until the screen differs from what it showed.
  bool waitForChange(const std::string& shown) {
    return waitUntil([&] { return screen() != shown; });
  }

  // The line the pane shows once the program has ended.
  static constexpr const char* kEndedLine = "WINDOW-PANE-ENDED";
  // Once the program has ended: its status (-1 when it did not end).
  int ended() {
    if (!waitFor(kEnded)) return -1;
    std::ifstream in(folder_ / "status");
    int status = -1;
    in >> status;
    return status;
  }
  // The terminal's modes as the pane has them now, and as it had them
  // before the program started, both with stty's settings.
  std::string modesNow() { return terminalModes() + "stty " + readFile(folder_ / "stty.after"); }
  std::string modesBefore() { return before_ + "stty " + readFile(folder_ / "stty.before"); }

 private:
  static constexpr const char* kReady = "WINDOW-PANE-READY";
  static constexpr const char* kEnded = kEndedLine;

  static int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  static std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int tmux(const std::string& args) {
    return run("tmux -u -f /dev/null -L " + socket_ + " " + args + " 2>/dev/null" +
               (args.find('>') == std::string::npos ? " >/dev/null" : ""));
  }
  std::string terminalModes() {
    const std::filesystem::path out = folder_ / "modes.txt";
    tmux("display-message -p -t w '"
         "keypad_cursor #{keypad_cursor_flag} keypad #{keypad_flag} cursor #{cursor_flag} "
         "alternate #{alternate_on} insert #{insert_flag} wrap #{wrap_flag} origin #{origin_flag} "
         "scroll #{scroll_region_upper}-#{scroll_region_lower} mouse #{mouse_any_flag}#{mouse_standard_flag}"
         "#{mouse_button_flag}#{mouse_sgr_flag}' >" +
         quoted(out.string()));
    return readFile(out);
  }

  std::filesystem::path folder_;
  std::string socket_;
  bool started_ = false;
  std::string before_;
};

}  // namespace lumora::testsupport
