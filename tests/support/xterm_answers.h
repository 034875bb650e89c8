// What xterm (patch 379, in 80x25, as found after it starts) answers to the
// questions the program asks at start, for a played terminal: the pty tests
// and the live benchmark.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesmir::testing {

// metaSendsEscape reset, synchronized output not known, autowrap set,
// insert mode reset, its tab stops (column 1, then every 8 to one past the
// last column), and its device attributes. It does not answer the keyboard
// protocol's question. The cursor reports are answered in turn below.
struct XtermReply {
  std::string_view question, answer;
};
inline constexpr std::string_view kPlainCursorReport = "\x1b[6n";
inline constexpr std::string_view kProbeCursorReport = "\x1b[?6n";
inline constexpr XtermReply kXtermReplies[] = {
    {"\x1b[?1036$p", "\x1b[?1036;2$y"},
    {"\x1b[?2026$p", "\x1b[?2026;0$y"},
    {"\x1b[?7$p", "\x1b[?7;1$y"},
    {"\x1b[4$p", "\x1b[4;2$y"},
    {"\x1b[2$w", "\x1bP2$u1/9/17/25/33/41/49/57/65/73/81\x1b\\"},
    {kPlainCursorReport, ""},
    {kProbeCursorReport, ""},
    {"\x1b[c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
};
// The tab probe's plain reports, HT after HT from column 1 on row 1.
inline constexpr std::string_view kXtermTabReports[] = {
    "\x1b[1;9R",  "\x1b[1;17R", "\x1b[1;25R", "\x1b[1;33R", "\x1b[1;41R",
    "\x1b[1;49R", "\x1b[1;57R", "\x1b[1;65R", "\x1b[1;73R", "\x1b[1;80R"};
// The REP probe's report (the cursor after the repeated glyph, in column 3)
// and the last-column probe's (the last column), in xterm's private form.
inline constexpr std::string_view kXtermProbeReports[] = {"\x1b[?1;3;1R", "\x1b[?1;80;1R"};

// The cursor reports answered so far, of each kind.
struct XtermReportsSent {
  std::size_t plain = 0, probe = 0;
};

// The answers of xterm to the questions in `stream` from `before` on (a
// question split over two reads is found once its end has come), in the
// order asked.
inline std::string XtermAnswers(const std::string& stream, std::size_t before,
                                XtermReportsSent& sent) {
  std::vector<std::pair<std::size_t, const XtermReply*>> asked;
  const std::size_t from = before > 16 ? before - 16 : 0;
  for (const XtermReply& r : kXtermReplies) {
    for (std::size_t at = stream.find(r.question, from); at != std::string::npos;
         at = stream.find(r.question, at + 1)) {
      if (at + r.question.size() > before) asked.emplace_back(at, &r);
    }
  }
  std::sort(asked.begin(), asked.end());
  std::string answers;
  for (const auto& [at, reply] : asked) {
    if (reply->question == kPlainCursorReport) {
      if (sent.plain < std::size(kXtermTabReports)) answers += kXtermTabReports[sent.plain++];
    } else if (reply->question == kProbeCursorReport) {
      if (sent.probe < std::size(kXtermProbeReports)) answers += kXtermProbeReports[sent.probe++];
    } else {
      answers += reply->answer;
    }
  }
  return answers;
}

// The tab probe's reports all at once, as a terminal with stops every 8
// columns sends them: for a played terminal that answers by hand.
inline std::string TabProbeReports() {
  std::string reports;
  for (const std::string_view report : kXtermTabReports) reports += report;
  return reports;
}

}  // namespace kesmir::testing
