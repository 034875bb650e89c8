// kesmir-shot: runs the menu program on the scripted console with a key
// script and writes one of its pictures as SVG.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "key_script.h"
#include "shot_run.h"
#include "svg_picture.h"

namespace {

using namespace kesmir::shot;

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

int Usage(std::string_view message) {
  std::cerr << "kesmir-shot: " << message << "\n"
            << "Try 'kesmir-shot --help'.\n";
  return 2;
}

bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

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

}  // namespace

int main(int argc, char** argv) {
  std::string keys_text;
  std::optional<long long> wait;
  std::optional<long long> at_ms;
  bool animate = false;
  bool list = false;
  long long hold_ms = 3000;
  PictureOptions options;
  std::string output;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long number = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << KeyNamesHelp() << "\n";
      return 0;
    } else if (arg == "--keys") {
      if (!value(v)) return Usage("--keys needs a script");
      keys_text = v;
    } else if (arg == "--wait") {
      if (!value(v) || !ParseInt(v, 1, 1000000000, number)) {
        return Usage("--wait needs a key wait number from 1");
      }
      wait = number;
    } else if (arg == "--at-ms") {
      if (!value(v) || !ParseInt(v, 0, 1000000000000, number)) {
        return Usage("--at-ms needs a number of milliseconds from 0");
      }
      at_ms = number;
    } else if (arg == "--animate") {
      animate = true;
    } else if (arg == "--hold-ms") {
      if (!value(v) || !ParseInt(v, 0, 3600000, number)) {
        return Usage("--hold-ms needs a number of milliseconds from 0 to 3600000");
      }
      hold_ms = number;
    } else if (arg == "--title") {
      if (!value(v)) return Usage("--title needs a text");
      options.title = v;
    } else if (arg == "--no-cursor") {
      options.show_cursor = false;
    } else if (arg == "--output" || arg == "-o") {
      if (!value(v)) return Usage("--output needs a file name");
      output = v;
    } else if (arg == "--list") {
      list = true;
    } else {
      return Usage("unknown argument '" + std::string(arg) + "'");
    }
  }
  if ((wait ? 1 : 0) + (at_ms ? 1 : 0) + (animate ? 1 : 0) > 1) {
    return Usage("choose one of --wait, --at-ms and --animate");
  }

  const KeyScript script = ParseKeyScript(keys_text);
  if (!script.ok()) return Usage(script.error);

  ShotRun run;
  try {
    run = RunScript(script.keys);
  } catch (const std::exception& error) {
    std::cerr << "kesmir-shot: " << error.what() << "\n";
    return 1;
  }
  if (list) {
    List(run);
    return 0;
  }
  if (run.frames.empty()) {
    std::cerr << "kesmir-shot: the program showed no picture\n";
    return 1;
  }

  std::string svg;
  if (animate) {
    const std::optional<std::size_t> first = FrameAtTime(run, 0);
    std::vector<TimedScreen> frames;
    for (std::size_t i = first.value_or(0); i < run.frames.size(); ++i) {
      const std::int64_t t = std::max<std::int64_t>(0, run.frames[i].time_ms - run.last_key_ms);
      frames.push_back({t, run.frames[i].screen});
    }
    svg = TimelineToSvg(frames, frames.back().time_ms + hold_ms, options);
  } else {
    std::optional<std::size_t> index = run.frames.size() - 1;
    if (wait) {
      index = FrameAtWait(run, static_cast<int>(*wait));
      if (!index) {
        std::cerr << "kesmir-shot: the program waited for a key " << run.waits.size()
                  << " times; there is no wait " << *wait << "\n";
        return 1;
      }
    } else if (at_ms) {
      index = FrameAtTime(run, *at_ms);
      if (!index) {
        std::cerr << "kesmir-shot: no picture was on show at " << *at_ms << " ms\n";
        return 1;
      }
    }
    const auto& frame = run.frames[*index];
    svg = ScreenToSvg(frame.screen, frame.cursor, options);
  }

  if (output.empty()) {
    std::cout << svg;
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "kesmir-shot: cannot write the picture to standard output\n";
      return 1;
    }
    return 0;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << svg;
  file.close();
  if (!file) {
    std::cerr << "kesmir-shot: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
