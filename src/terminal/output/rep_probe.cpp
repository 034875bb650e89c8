// The REP probe's bytes and how its answer is read.
#include "rep_probe.h"

namespace kesmir {

namespace {

// The column the cursor reaches where the glyph was written and repeated.
constexpr int kRepeatedColumn = 3;

}  // namespace

std::string RepProbe() {
  // U+2550, a double line: a glyph every UTF-8 terminal draws one cell wide.
  return "\x1b[H\xE2\x95\x90\x1b[b\x1b[?6n";
}

std::string RepProbe(const TerminalProfile& profile) {
  if (!profile.rep || profile.glyphs != GlyphMode::kUnicode) return {};
  return RepProbe();
}

bool RepProbeWorked(const TerminalEvent& cursor_report) {
  return cursor_report.kind == TerminalEvent::Kind::kCursorReport && cursor_report.row == 1 &&
         cursor_report.column == kRepeatedColumn;
}

}  // namespace kesmir
