// Runs the program in real X11 terminal emulators on a virtual display of its own (Xvfb), types
// into them with xdotool (XTEST, as a keyboard would) and records what the program wrote.
//
// Each emulator runs a small script: `script` records every byte the program writes into a log
// file (it sits between the emulator and the program as a pure byte pipe: keys, queries and
// answers pass through unchanged), and a shell around the program writes the terminal's size,
// its modes before and after, and the exit status into files. What the program does is judged
// from those, from how many bytes it read and wrote (/proc/PID/io) and from its being blocked
// waiting for a key; the emulator's picture only where nothing else tells.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "processes.h"
#include "scratch_dir.h"
#include "visible.h"

namespace kesmir::e2e::x11 {

namespace fs = std::filesystem;

inline bool Installed(const std::string& program) {
  return RunCommand("command -v " + Quote(program) + " >/dev/null").status == 0;
}

// Parent of each running process, from /proc.
inline std::map<int, int> ParentsOfAll() {
  std::map<int, int> parents;
  ForEachProcess([&](int pid, const ProcStat& stat) { parents[pid] = stat.ppid; });
  return parents;
}

// Every process below `root`, at any depth.
inline std::vector<int> Descendants(int root) {
  const std::map<int, int> parents = ParentsOfAll();
  std::vector<int> found{root};
  for (std::size_t i = 0; i < found.size(); ++i)
    for (const auto& [pid, ppid] : parents)
      if (ppid == found[i]) found.push_back(pid);
  found.erase(found.begin());
  return found;
}

inline std::string ProcessName(int pid) {
  const std::optional<ProcStat> stat = ReadProcStat(pid);
  return stat ? stat->name : "";
}

inline int DescendantNamed(int root, const std::string& name) {
  for (const int pid : Descendants(root))
    if (ProcessName(pid) == name) return pid;
  return 0;
}

// A process that runs (a zombie has ended).
inline bool Alive(int pid) {
  const std::optional<ProcStat> stat = ReadProcStat(pid);
  return pid > 0 && stat && stat->state != 'Z' && stat->state != 'X';
}

// Bytes a process has read and written so far (all its file descriptors; once the program is
// up, that is the terminal alone). Nothing once it is gone.
struct Traffic {
  long read = 0, written = 0;
};

inline std::optional<Traffic> TrafficOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long value = 0;
  Traffic traffic;
  bool any = false;
  while (in >> field >> value) {
    if (field == "rchar:") traffic.read = value, any = true;
    if (field == "wchar:") traffic.written = value;
  }
  if (!any) return std::nullopt;
  return traffic;
}

using testing::EscapeLength;
using testing::TextOf;

// A screenshot as RGB pixels.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;  // 3 bytes a pixel, row by row
};

// The window's pixels as the X server holds them (`import` reads them with XGetImage).
inline std::optional<Picture> Screenshot(const std::string& display, const std::string& window) {
  const CommandResult shot = RunCommand("DISPLAY=" + display + " import -window " + window +
                                        " -depth 8 ppm:- 2>/dev/null");
  std::istringstream in(shot.output);
  std::string magic;
  Picture picture;
  int depth = 0;
  if (!(in >> magic >> picture.width >> picture.height >> depth) || magic != "P6" || depth != 255)
    return std::nullopt;
  in.get();  // the one blank after the header
  picture.rgb.assign(std::istreambuf_iterator<char>(in), {});
  if (picture.rgb.size() < std::size_t{3} * picture.width * picture.height) return std::nullopt;
  return picture;
}

// The share of pixels in a strong blue, the menu's backdrop and bars: 0.37 to 0.56 in these
// emulators' palettes with the menu up; nothing before the program has drawn.
inline double BlueShare(const Picture& picture) {
  long blue = 0;
  const long pixels = static_cast<long>(picture.width) * picture.height;
  for (long i = 0; i < pixels; ++i) {
    const int r = static_cast<unsigned char>(picture.rgb[3 * i]);
    const int g = static_cast<unsigned char>(picture.rgb[3 * i + 1]);
    const int b = static_cast<unsigned char>(picture.rgb[3 * i + 2]);
    if (b >= 0x80 && b > r + 0x40 && b > g + 0x40) ++blue;
  }
  return pixels == 0 ? 0.0 : static_cast<double>(blue) / static_cast<double>(pixels);
}

// A private Xvfb on the first free display from :90 to :99, for the whole test program.
class VirtualDisplay {
 public:
  static VirtualDisplay& Shared() {
    static VirtualDisplay display;
    return display;
  }
  ~VirtualDisplay() { Stop(); }

  // The display's name, starting the server on first use; empty when none could start.
  const std::string& Name() {
    if (name_.empty() && !tried_) Begin();
    return name_;
  }
  const std::string& Failure() const { return failure_; }

 private:
  VirtualDisplay() = default;

  void Begin() {
    tried_ = true;
    for (int number = 90; number <= 99 && name_.empty(); ++number) {
      if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      const std::string name = ":" + std::to_string(number);
      const pid_t pid = fork();
      if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the tests, however they end
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      const bool up = WaitUntil(
          [&] {
            return waitpid(pid, nullptr, WNOHANG) == 0 &&
                   RunCommand("xdpyinfo -display " + name + " >/dev/null 2>&1", 3).status == 0;
          },
          10000);
      if (up) {
        name_ = name;
        pid_ = pid;
      } else {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
    if (name_.empty()) failure_ = "no Xvfb could start on displays :90 to :99";
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  std::string name_, failure_;
  pid_t pid_ = 0;
  bool tried_ = false;
};

// How to start one emulator: 80x25 cells in a known font, titled so that its window can be
// found, running `command` (a shell script path).
struct Emulator {
  const char* name;
  const char* program;
  std::vector<std::string> (*arguments)(const std::string& title, const std::string& command);
  const char* environment;  // added to the emulator's own, NAME=VALUE separated by blanks
  // Why the emulator may fail to open a window on a virtual display, which then skips its
  // tests; empty where that is a failure.
  const char* may_not_start = "";
};

inline const std::vector<Emulator>& Emulators() {
  static const std::vector<Emulator> emulators = {
      {"xterm", "xterm",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{"-T",        title,   "-tn", "xterm-256color",
                                         "-geometry", "80x25", "-fa", "DejaVu Sans Mono",
                                         "-fs",       "12",    "-e",  "sh",
                                         command};
       },
       ""},
      {"st", "stterm",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{"-t",    title, "-g",
                                         "80x25", "-f",  "DejaVu Sans Mono:pixelsize=16",
                                         "-e",    "sh",  command};
       },
       ""},
      {"mlterm", "mlterm",
       [](const std::string& title, const std::string& command) {
         // No scroll bar: the window is the cells and a thin border.
         return std::vector<std::string>{
             "-T", title,  "-g", "80x25", "-w",   "16", "-A", "--deffont", "DejaVu Sans Mono",
             "-O", "none", "-e", "sh",    command};
       },
       ""},
      {"urxvt", "urxvt",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{"-title",    title,
                                         "-geometry", "80x25",
                                         "-tn",       "rxvt-unicode-256color",
                                         "-fn",       "xft:DejaVu Sans Mono:pixelsize=16",
                                         "-e",        "sh",
                                         command};
       },
       ""},
      // kitty draws with OpenGL: Mesa's software renderer stands in for a GPU.
      {"kitty", "kitty",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{"--config", "NONE",
                                         "-T",       title,
                                         "-o",       "initial_window_width=80c",
                                         "-o",       "initial_window_height=25c",
                                         "-o",       "remember_window_size=no",
                                         "-o",       "font_family=DejaVu Sans Mono",
                                         "sh",       command};
       },
       "LIBGL_ALWAYS_SOFTWARE=1",
       "kitty needs OpenGL 3.3, which Mesa's software renderer may not give this X server"},
      // zutty draws with OpenGL ES compute shaders, Mesa's software renderer
      // too; its fonts are looked up by name under -fontpath.
      {"zutty", "zutty",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{
             "-title",    title, "-geometry", "80x25", "-font", "DejaVuSansMono",
             "-fontsize", "16",  "-quiet",    "-e",    "sh",    command};
       },
       "LIBGL_ALWAYS_SOFTWARE=1",
       "zutty needs OpenGL ES 3.1, which Mesa's software renderer may not give this X server"},
      {"alacritty", "alacritty",
       [](const std::string& title, const std::string& command) {
         return std::vector<std::string>{"--config-file",
                                         "/dev/null",
                                         "-t",
                                         title,
                                         "-o",
                                         "window.dimensions.columns=80",
                                         "-o",
                                         "window.dimensions.lines=25",
                                         "-o",
                                         "font.normal.family=DejaVu Sans Mono",
                                         "-e",
                                         "sh",
                                         command};
       },
       "LIBGL_ALWAYS_SOFTWARE=1",
       "alacritty needs OpenGL 3.3, which Mesa's software renderer may not give this X server"},
  };
  return emulators;
}

inline void PrintTo(const Emulator& emulator, std::ostream* out) { *out << emulator.name; }

inline const Emulator* FindEmulator(const std::string& name) {
  for (const Emulator& emulator : Emulators())
    if (name == emulator.name) return &emulator;
  return nullptr;
}

// A fixture that runs the program in one emulator on the shared virtual display, in a scratch
// directory of its own; the emulator, everything under it and the directory go at the end.
class ProgramInEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool", "import", "script"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " not found";
    display_ = VirtualDisplay::Shared().Name();
    if (display_.empty()) GTEST_SKIP() << VirtualDisplay::Shared().Failure();
    scratch_.emplace("x13");
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty()) << "cannot make a scratch folder";
  }

  void TearDown() override {
    if (emulator_pid_ > 0) {
      const std::vector<int> below = Descendants(emulator_pid_);
      kill(emulator_pid_, SIGTERM);
      if (!WaitUntil([&] { return waitpid(emulator_pid_, nullptr, WNOHANG) == emulator_pid_; },
                     3000)) {
        kill(emulator_pid_, SIGKILL);
        waitpid(emulator_pid_, nullptr, 0);
      }
      // What ran on its terminal ends with the hang-up; anything left is ended here.
      for (const int pid : below)
        if (ProcessName(pid) == "kesmir" || ProcessName(pid) == "script" ||
            ProcessName(pid) == "sh")
          kill(pid, SIGKILL);
      emulator_pid_ = 0;
    }
    scratch_.reset();
  }

  // Starts the emulator with the program and waits for the first picture: the program waits
  // for a key with its menu up on the emulator's window, which has the keyboard focus.
  // `environment` goes to the program alone.
  void Start(const Emulator& emulator, const std::string& environment = "") {
    if (!Installed(emulator.program)) GTEST_SKIP() << emulator.program << " not found";
    WriteScripts(environment);
    Spawn(emulator);
    const CommandResult found =
        RunCommand("DISPLAY=" + display_ + " xdotool search --sync --name '^" + Title() + "$'", 20);
    window_ = found.output.substr(0, found.output.find('\n'));
    if (window_.empty() && *emulator.may_not_start != '\0')
      GTEST_SKIP() << emulator.may_not_start << ": " << ReadFile(dir_ / "emulator.log");
    ASSERT_FALSE(window_.empty()) << emulator.name
                                  << " showed no window: " << ReadFile(dir_ / "emulator.log");
    if (!probe_keys_.empty()) {
      ASSERT_NO_FATAL_FAILURE(ProbeKeys("before"));
    }
    if (before_program_steps_) {
      ASSERT_NO_FATAL_FAILURE(before_program_steps_());
    }
    ASSERT_TRUE(
        WaitUntil([&] { return (pid_ = DescendantNamed(emulator_pid_, "kesmir")) != 0; }, 15000))
        << emulator.name << " did not start the program: " << ReadFile(dir_ / "emulator.log");
    script_pid_ = DescendantNamed(emulator_pid_, "script");
    ASSERT_EQ(ReadFile(dir_ / "size"), "25 " + std::to_string(columns_) + "\n")
        << emulator.name << " is not " << columns_ << "x25";
    ASSERT_TRUE(WaitUntil([&] { return MenuShown(); }, 15000))
        << emulator.name << " never showed the menu (blue share " << ShownBlue() << ")";
    Settle(3000);
    ASSERT_EQ(RunCommand(Xdotool("windowfocus --sync " + window_)).status, 0);
  }

  // Types keys in xdotool's names and goes on at once.
  void Press(const std::string& keys) {
    ASSERT_EQ(
        RunCommand(Xdotool("windowfocus --sync " + window_ + " key --delay 50 " + keys)).status, 0);
  }

  // Types keys in xdotool's names (Delete, ctrl+Delete, alt+c, F1, Escape) and waits until the
  // program has read them and waits for the next key again, or has ended; `settle_ms` bounds
  // that wait (the help animation takes 14 s).
  void Type(const std::string& keys, int settle_ms = 5000) {
    const std::optional<Traffic> before = TrafficOf(pid_);
    ASSERT_EQ(
        RunCommand(Xdotool("windowfocus --sync " + window_ + " key --delay 50 " + keys)).status, 0);
    if (!before) return;
    const bool read = WaitUntil(
        [&] {
          const std::optional<Traffic> now = TrafficOf(pid_);
          return !now || now->read > before->read;
        },
        3000);
    ASSERT_TRUE(read) << "the program read nothing after " << keys;
    Settle(settle_ms);
  }

  // Waits until the program waits for a key with nothing more read for a while, or has ended.
  void Settle(int timeout_ms) const {
    WaitUntil(
        [&] {
          const std::optional<Traffic> first = TrafficOf(pid_);
          if (!first) return true;
          if (!WaitingForKey(pid_)) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(60));
          const std::optional<Traffic> then = TrafficOf(pid_);
          return !then || (then->read == first->read && WaitingForKey(pid_));
        },
        timeout_ms);
  }

  // With `probe_keys_` set, the shell around the program reads those keys raw before the
  // program starts and after it ended: the bytes the emulator sends for them, in the modes the
  // emulator is in at that moment.
  std::string ProbeKeys(const std::string& when) {
    const fs::path marker = dir_ / ("probing-" + when), keys = dir_ / ("keys-" + when);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(marker); }, 15000)) << "no probe " << when;
    EXPECT_EQ(
        RunCommand(Xdotool("windowfocus --sync " + window_ + " key --delay 50 " + probe_keys_))
            .status,
        0);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(keys); }, 10000)) << "no keys " << when;
    return ReadFile(keys);
  }

  bool Running() const { return TrafficOf(pid_).has_value() && !fs::exists(dir_ / "status"); }

  long Written() const {
    const std::optional<Traffic> now = TrafficOf(pid_);
    return now ? now->written : -1;
  }

  std::optional<int> WaitForStatus(int timeout_ms = 8000) const {
    return WaitForStatusIn(dir_, timeout_ms);
  }

  // Everything the program wrote so far, once `script` has passed it on (an emulator busy
  // drawing may hold it up): while the program runs, all it has written; after it ended, all
  // until `script` ended.
  std::string Output() const {
    WaitUntil(
        [&] {
          if (const std::optional<Traffic> now = TrafficOf(pid_))
            return static_cast<long>(RawOutput().size()) >= now->written;
          return !Alive(script_pid_);
        },
        10000);
    return RawOutput();
  }

  void ExpectModesRestored() const { ExpectModesAsFoundIn(dir_); }

  std::optional<Picture> Shot() const { return Screenshot(display_, window_); }

  double ShownBlue() const {
    const std::optional<Picture> shot = Shot();
    return shot ? BlueShare(*shot) : 0.0;
  }
  bool MenuShown() const { return ShownBlue() > 0.2; }

  std::optional<testing::ScratchDir> scratch_;
  fs::path dir_;
  std::string display_, window_;
  pid_t emulator_pid_ = 0;
  int pid_ = 0;             // the program's
  int script_pid_ = 0;      // the recorder's
  std::string probe_keys_;  // xdotool's names, typed before the program and after it
  int columns_ = 80;        // the window's width, where the emulator's arguments say another
  // Shell lines run before the program, and what Start does meanwhile, once the window shows.
  std::string before_program_;
  std::function<void()> before_program_steps_;
  // Shell lines run once the program has ended, before its status is written.
  std::string after_program_;

 private:
  // The log without `script`'s own first and last lines.
  std::string RawOutput() const {
    std::string log = ReadFile(dir_ / "log");
    if (log.starts_with("Script started")) {
      const std::size_t end = log.find('\n');
      log.erase(0, end == std::string::npos ? log.size() : end + 1);
    }
    const std::size_t done = log.rfind("\nScript done on ");
    if (done != std::string::npos && log.find('\n', done + 1) >= log.size() - 1) log.erase(done);
    return log;
  }

  std::string Title() const { return "kesmir-x13-" + dir_.filename().string().substr(11); }

  std::string Xdotool(const std::string& arguments) const {
    return "DISPLAY=" + display_ + " xdotool " + arguments;
  }

  // The emulator runs outer.sh: `script` records the program's bytes and runs inner.sh on a
  // terminal of its own, where the program runs between the records of its terminal's modes.
  void WriteScripts(const std::string& environment) const {
    const std::string dir = Quote(dir_.string());
    std::ofstream inner(dir_ / "inner.sh");
    // The shell shares the program's process group: it takes Ctrl-C with a handler of its own
    // (an ignored signal would be inherited).
    inner << "trap : INT\n"
          << "ulimit -c 0\n"
          << "cd " << dir << "\n";
    if (!probe_keys_.empty()) {
      // The bytes of the keys typed at the marker, raw, until half a second of quiet.
      inner << "probe() {\n"
            << "  saved=$(stty -g)\n"
            << "  stty raw -echo min 0 time 5\n"
            << "  : > keys-$1.new\n"
            << "  touch probing-$1\n"
            << "  while [ ! -s keys-$1.new ]; do cat >> keys-$1.new; done\n"
            << "  cat >> keys-$1.new\n"
            << "  stty \"$saved\"\n"
            << "  mv keys-$1.new keys-$1\n"
            << "}\n"
            << "probe before\n";
    }
    inner << before_program_ << "stty size > size\n"
          << "stty -g > before\n"
          << "env " << environment << " " << Quote(KESMIR_BIN) << "\n"
          << "rc=$?\n"
          << "stty -g > after\n"
          << after_program_ << "echo $rc > status.new && mv status.new status\n";
    if (!probe_keys_.empty()) inner << "probe after\n";
    std::ofstream(dir_ / "outer.sh")
        << "cd " << dir << "\n"
        << "echo \"$TERM\" > term\n"
        << "SHELL=/bin/sh exec script -q -f -c 'exec sh inner.sh' log\n";
  }

  void Spawn(const Emulator& emulator) {
    std::vector<std::string> args{emulator.program};
    for (std::string& arg : emulator.arguments(Title(), (dir_ / "outer.sh").string()))
      args.push_back(std::move(arg));
    std::vector<std::string> environment{"DISPLAY=" + display_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    std::istringstream extra(emulator.environment);
    for (std::string item; extra >> item;) environment.push_back(item);
    const std::string log = (dir_ / "emulator.log").string();
    emulator_pid_ = fork();
    if (emulator_pid_ == 0) {
      setsid();
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test, however it ends
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      // What the emulator says of itself, not what the test was started in.
      for (const char* name : {"TERM", "COLORTERM", "TMUX", "TERM_PROGRAM", "VTE_VERSION"})
        unsetenv(name);
      for (const std::string& item : environment) putenv(const_cast<char*>(item.c_str()));
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
};

}  // namespace kesmir::e2e::x11
