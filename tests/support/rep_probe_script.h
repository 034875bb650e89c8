// The REP probe sent to a real terminal by a script of its own, and what the
// terminal answered, for the end-to-end tests in tmux and xterm.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "conversation.h"
#include "processes.h"
#include "terminal_event.h"

namespace kesmir::e2e {

// Writes probe.sh into `dir`: it sends the probe to the terminal it runs in
// and writes the answer (up to the final R; empty where none came) to
// `answer`; then, to see where the cursor went even where the probe's report
// is not answered, the answer to a plain cursor report (CSI 6 n) to `plain`,
// the last file it writes.
inline std::filesystem::path WriteProbeScript(const std::filesystem::path& dir) {
  std::ostringstream octal;
  for (const unsigned char c : RepProbe()) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\%03o", c);
    octal << buffer;
  }
  const std::string answer = (dir / "answer").string(), plain = (dir / "plain").string();
  std::filesystem::path script = dir / "probe.sh";
  std::ofstream(script) << "#!/bin/bash\n"
                        << "stty raw -echo\n"
                        << "printf '" << octal.str() << "'\n"
                        << "IFS= read -r -d R -t 2 answer\n"
                        << "printf '\\033[6n'\n"
                        << "IFS= read -r -d R -t 2 plain\n"
                        << "stty sane\n"
                        << "printf '%s' \"$answer\" > '" << answer << "'\n"
                        << "printf '%s' \"$plain\" > '" << plain << ".tmp'\n"
                        << "mv '" << plain << ".tmp' '" << plain << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

inline TerminalEvent CursorReport(int row, int column) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::kCursorReport;
  event.row = row;
  event.column = column;
  return event;
}

// The cursor report in `answer` (ESC [ ? r ; c [; p] or without the ?).
inline std::optional<TerminalEvent> ParseReport(const std::string& answer) {
  std::size_t at = answer.find("\x1b[");
  if (at == std::string::npos) return std::nullopt;
  at += 2;
  if (at < answer.size() && answer[at] == '?') ++at;
  int row = 0, column = 0;
  if (std::sscanf(answer.c_str() + at, "%d;%d", &row, &column) != 2) return std::nullopt;
  return CursorReport(row, column);
}

// What the terminal answered, once probe.sh in `dir` has finished.
struct ProbeAnswers {
  bool finished = false;
  std::optional<TerminalEvent> probe;  // the answer to the probe's own request
  std::optional<TerminalEvent> plain;  // the plain report after it
};

inline ProbeAnswers WaitForProbeAnswers(const std::filesystem::path& dir, int timeout_ms) {
  ProbeAnswers answers;
  answers.finished = WaitUntil([&] { return std::filesystem::exists(dir / "plain"); }, timeout_ms);
  if (answers.finished) {
    answers.probe = ParseReport(ReadFile(dir / "answer"));
    answers.plain = ParseReport(ReadFile(dir / "plain"));
  }
  return answers;
}

}  // namespace kesmir::e2e
