// kesmir-shot: runs the menu program on the scripted console with a key
// script and writes one of its pictures as SVG.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "key_script.h"
#include "shot_run.h"
#include "svg_picture.h"

namespace {

using namespace kesmir::shot;

// The text ends at "Key names: " because ReadCommandLine prints KeyNamesHelp() straight after it,
// so that line has to stay last. The default of 3000 under --hold-ms repeats Request::hold_ms;
// change both together.
constexpr std::string_view kUsage =
    R"(usage: kesmir-shot [--keys SCRIPT] [--wait N | --at-ms MS | --animate]
                   [--title TEXT] [--no-cursor] [--output FILE]
       kesmir-shot [--keys SCRIPT] --list

Runs the menu program on a scripted console: the keys of SCRIPT are typed
before it starts (unless a key says @MS), and the program ends when they run
out. Writes one picture it showed, as SVG, to FILE or standard output.

  --keys SCRIPT  the keys, e.g. 'Down Down Enter', 'F1 Enter', 'q'; one
                 character stands for itself, NAME*COUNT repeats a key,
                 NAME@MS types it at MS on the program's clock; Break is
                 Ctrl-Break (Ctrl-C), acted on as soon as its time comes
  --wait N       the picture on show when the Nth key wait began (from 1)
  --at-ms MS     the picture on show MS milliseconds after the last key of
                 the script was read ('F1 Enter' --at-ms 8000: the help
                 picture)
  --animate      every picture from the last key of the script to the end,
                 as one looping animated SVG
                 (without any of these three: the last picture the program
                 showed)
  --hold-ms MS   with --animate: how long the last picture stays before the
                 loop starts over (default 3000)
  --title TEXT   a title for the picture
  --no-cursor    leave the cursor out even where it shows
  --output FILE  write to FILE instead of standard output
  --list         list the pictures: index, clock, time after the last key,
                 and the key waits that began with them
  --help         this text

Key names: )";

// Gives 2 for a mistake in the command line or the key script; a run or a write that fails later
// ends with 1.
int Usage(std::string_view message) {
  std::cerr << "kesmir-shot: " << message << "\n"
            << "Try 'kesmir-shot --help'.\n";
  return 2;
}

// Takes a whole decimal number in [low, high]. "12x" fails because `end` stops at the x, and ""
// because `end` never leaves `text`. `value` is overwritten even when the result is false.
bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old error would make a good number
  // fail.
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// What the command line asks for.
struct Request {
  std::string keys_text;
  std::optional<long long> wait;
  // Optional, since 0 is a valid time and must differ from the option not being given.
  std::optional<long long> at_ms;
  bool animate = false;
  bool list = false;
  long long hold_ms = 3000;
  PictureOptions picture;
  std::string output;
};

// One option: its names, and what it does with its value (none for a flag);
// false where the value is refused. `refused` says what the value must be.
struct Option {
  std::string_view name;
  // Empty where there is none; Lookup skips it then, or an empty argument would match.
  std::string_view short_name;
  // Serves as the message both for a missing value and for one that `apply` turns down.
  const char* refused;  // nullptr: a flag, which takes no value
  // A flag gets nullptr as `value` and must return true: on false its null `refused` would be
  // passed to Usage.
  bool (*apply)(Request& request, const char* value);
};

// The size must equal the number of entries. A larger one compiles, but adds entries with an empty
// name, which an empty argument would match, and a null `apply`.
constexpr std::array<Option, 9> kOptions{{
    {"--keys", "", "--keys needs a script",
     [](Request& r, const char* v) {
       r.keys_text = v;
       return true;
     }},
    {"--wait", "", "--wait needs a key wait number from 1",
     [](Request& r, const char* v) {
       long long n = 0;
       // The upper bound also keeps the number within an int, to which Still casts it.
       if (!ParseInt(v, 1, 1000000000, n)) return false;
       r.wait = n;
       return true;
     }},
    {"--at-ms", "", "--at-ms needs a number of milliseconds from 0",
     [](Request& r, const char* v) {
       long long n = 0;
       if (!ParseInt(v, 0, 1000000000000, n)) return false;
       r.at_ms = n;
       return true;
     }},
    {"--animate", "", nullptr,
     [](Request& r, const char*) {
       r.animate = true;
       return true;
     }},
    {"--hold-ms", "", "--hold-ms needs a number of milliseconds from 0 to 3600000",
     [](Request& r, const char* v) { return ParseInt(v, 0, 3600000, r.hold_ms); }},
    {"--title", "", "--title needs a text",
     [](Request& r, const char* v) {
       r.picture.title = v;
       return true;
     }},
    {"--no-cursor", "", nullptr,
     [](Request& r, const char*) {
       r.picture.show_cursor = false;
       return true;
     }},
    {"--output", "-o", "--output needs a file name",
     [](Request& r, const char* v) {
       r.output = v;
       return true;
     }},
    {"--list", "", nullptr,
     [](Request& r, const char*) {
       r.list = true;
       return true;
     }},
}};

const Option* Lookup(std::string_view argument) {
  for (const Option& option : kOptions) {
    if (argument == option.name || (!option.short_name.empty() && argument == option.short_name))
      return &option;
  }
  return nullptr;
}

// Reads the command line into `request`; the exit status where the tool
// ends here (after --help, or on a mistake).
std::optional<int> ReadCommandLine(int argc, char** argv, Request& request) {
  // Arguments act in order, so --help ends the tool before later mistakes are seen, and a repeated
  // option overwrites its earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << KeyNamesHelp() << "\n";
      return 0;
    }
    const Option* option = Lookup(arg);
    if (option == nullptr) return Usage("unknown argument '" + std::string(arg) + "'");
    const bool takes_value = option->refused != nullptr;
    if (takes_value && i + 1 >= argc) return Usage(option->refused);
    // The next argument is the value whatever it looks like: `--title --list` sets the title to
    // "--list".
    if (!option->apply(request, takes_value ? argv[++i] : nullptr)) return Usage(option->refused);
  }
  if ((request.wait ? 1 : 0) + (request.at_ms ? 1 : 0) + (request.animate ? 1 : 0) > 1) {
    return Usage("choose one of --wait, --at-ms and --animate");
  }
  return std::nullopt;
}

// Frames are numbered from 0 but key waits from 1, so a number in the last column can be given to
// --wait as it stands. after_ms is negative for frames shown before the last key was read.
void List(const ShotRun& run) {
  std::printf("%6s %9s %9s  %s\n", "frame", "clock_ms", "after_ms", "key waits");
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    std::string waits;
    for (std::size_t w = 0; w < run.waits.size(); ++w) {
      if (run.waits[w] == i) waits += (waits.empty() ? "" : " ") + std::to_string(w + 1);
    }
    const long long clock = run.frames[i].time_ms;
    std::printf("%6zu %9lld %9lld  %s\n", i, clock, clock - run.last_key_ms, waits.c_str());
  }
  std::printf("exit status %d\n", run.exit_status);
}

// Every picture from the last key of the script to the end, as one loop.
std::string Animation(const ShotRun& run, const Request& request) {
  // The frame already on show when the last key was read; if every frame came later, the loop
  // starts at frame 0.
  const std::optional<std::size_t> first = FrameAtTime(run, 0);
  std::vector<TimedScreen> frames;
  for (std::size_t i = first.value_or(0); i < run.frames.size(); ++i) {
    // That first frame usually predates the key, so its time is raised to 0. With the last key at
    // 1200, frames at 900 and 1500 get 0 and 300, and a hold of 3000 makes the loop 3300 ms long.
    const std::int64_t t = std::max<std::int64_t>(0, run.frames[i].time_ms - run.last_key_ms);
    frames.push_back({t, run.frames[i].screen});
  }
  return TimelineToSvg(frames, frames.back().time_ms + request.hold_ms, request.picture);
}

// The one picture asked for: at a key wait, at a time, or the last; nothing,
// with a line on standard error, where there is none such.
std::optional<std::string> Still(const ShotRun& run, const Request& request) {
  // Needs at least one frame, or the subtraction wraps around; main returns earlier when there is
  // none.
  std::optional<std::size_t> index = run.frames.size() - 1;
  if (request.wait) {
    index = FrameAtWait(run, static_cast<int>(*request.wait));
    if (!index) {
      std::cerr << "kesmir-shot: the program waited for a key " << run.waits.size()
                << " times; there is no wait " << *request.wait << "\n";
      return std::nullopt;
    }
  } else if (request.at_ms) {
    index = FrameAtTime(run, *request.at_ms);
    if (!index) {
      std::cerr << "kesmir-shot: no picture was on show at " << *request.at_ms << " ms\n";
      return std::nullopt;
    }
  }
  const auto& frame = run.frames[*index];
  return ScreenToSvg(frame.screen, frame.cursor, request.picture);
}

// Writes the picture to `output`, or to standard output where that is
// empty; the exit status.
int Write(const std::string& svg, const std::string& output) {
  if (output.empty()) {
    std::cout << svg;
    // Buffered output may fail only when it is flushed, so this comes before the test of the
    // stream.
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "kesmir-shot: cannot write the picture to standard output\n";
      return 1;
    }
    return 0;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << svg;
  // Closing writes out what is still buffered and records a failure in the stream; left to the
  // destructor, that failure would come after the test below.
  file.close();
  if (!file) {
    std::cerr << "kesmir-shot: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (const std::optional<int> status = ReadCommandLine(argc, argv, request)) return *status;

  const KeyScript script = ParseKeyScript(request.keys_text);
  if (!script.ok()) return Usage(script.error);

  ShotRun run;
  try {
    // The program's own ending, Ctrl-Break included, is caught inside RunScript and kept as
    // run.exit_status. What arrives here is a failure such as RunawayProgram.
    run = RunScript(script.keys);
  } catch (const std::exception& error) {
    std::cerr << "kesmir-shot: " << error.what() << "\n";
    return 1;
  }
  // Comes before the check for frames, so a run without pictures still lists its exit status. It
  // also wins over --wait, --at-ms and --animate.
  if (request.list) {
    List(run);
    return 0;
  }
  if (run.frames.empty()) {
    std::cerr << "kesmir-shot: the program showed no picture\n";
    return 1;
  }
  if (request.animate) return Write(Animation(run, request), request.output);
  const std::optional<std::string> still = Still(run, request);
  // Still has already printed the reason when it returns nothing.
  return still ? Write(*still, request.output) : 1;
}
