// The pen: SGR, character set and glyphs written, each with its bytes.
#include "pen.h"

namespace kesmir {

namespace {

// Parameters joined by ';'.
class Params {
 public:
  void Add(std::string_view param) {
    if (!text_.empty()) text_ += ';';
    text_ += param;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

Params Delta(const Sgr& have, const SgrNeed& want, const OutputProfile& profile) {
  Params delta;
  if (have.blink != want.blink) delta.Add(OutputProfile::BlinkParam(want.blink));
  if (!want.blank) {
    if (profile.eight_colours() && have.bold != want.bold)
      delta.Add(OutputProfile::BoldParam(want.bold));
    if (have.fg != want.fg) delta.Add(profile.fg(want.fg));
  }
  if (have.bg != want.bg) delta.Add(profile.bg(want.bg));
  return delta;
}

Params Reset(const SgrNeed& want, const OutputProfile& profile) {
  Params reset;
  reset.Add("0");
  if (!want.blank) reset.Add(profile.fg(want.fg));
  if (want.blink) reset.Add(OutputProfile::BlinkParam(true));
  if (want.bold) reset.Add(OutputProfile::BoldParam(true));
  reset.Add(profile.bg(want.bg));
  return reset;
}

}  // namespace

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendCsi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out.push_back(final_byte);
}

int CsiCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

bool SgrFits(const Sgr& sgr, Look look, const OutputProfile& profile) {
  if (!sgr.known) return false;
  const SgrNeed want = profile.NeedOf(look);
  if (sgr.bg != want.bg || sgr.blink != want.blink) return false;
  return want.blank || (sgr.fg == want.fg && sgr.bold == want.bold);
}

void SetSgr(Pen& pen, Look look, const OutputProfile& profile, std::string& out) {
  if (SgrFits(pen.sgr, look, profile)) return;
  const SgrNeed want = profile.NeedOf(look);
  const Params reset = Reset(want, profile);
  out += "\x1b[";
  pen.last_glyph = kUnknownLook;
  if (pen.sgr.known) {
    const Params delta = Delta(pen.sgr, want, profile);
    if (delta.text().size() <= reset.text().size()) {
      out += delta.text();
      out += 'm';
      if (!want.blank) {
        pen.sgr.fg = want.fg;
        pen.sgr.bold = want.bold;
      }
      pen.sgr.bg = want.bg;
      pen.sgr.blink = want.blink;
      return;
    }
  }
  out += reset.text();
  out += 'm';
  pen.sgr = Sgr{.known = true,
                .fg = want.blank ? Sgr::kDefaultColour : want.fg,
                .bg = want.bg,
                .blink = want.blink,
                .bold = want.bold};
}

void ResetSgr(Pen& pen, std::string& out) {
  out += "\x1b[0m";
  pen.sgr = kPlainSgr;
  pen.last_glyph = kUnknownLook;
}

void UseSet(Pen& pen, bool lines, const OutputProfile& profile, std::string& out) {
  if (!profile.switches_sets() || pen.set == CharacterSet{.known = true, .lines = lines}) return;
  if (profile.sets_by_g0()) {
    out += lines ? "\x1b(0" : "\x1b(B";
  } else {
    out += lines ? '\x0e' : '\x0f';  // SO: G1, SI: G0
  }
  pen.set = CharacterSet{.known = true, .lines = lines};
  pen.last_glyph = kUnknownLook;
}

void PutGlyphs(Pen& pen, Look look, int count, bool repeat, const DrawTarget& target,
               std::string& out) {
  const Glyph& glyph = target.profile.glyph_of(look);
  // The line-drawing set is in force for the bytes it maps, and only then.
  UseSet(pen, glyph.lines, target.profile, out);
  // A wrap surely pending takes the glyph to column 1 of the row below.
  if (!pen.cursor.known && GlyphGoesTo(pen, target, 1, pen.cursor.row + 1))
    pen.MoveTo(1, pen.cursor.row + 1);
  repeat = repeat && count > 1;
  if (repeat) {
    out += glyph.text();
    AppendCsi(out, count - 1, 'b');
  } else {
    for (int i = 0; i < count; ++i) out += glyph.text();
  }
  pen.last_glyph = look;
  const int next = pen.cursor.column + count;
  // Past the last column a wrap is pending where the terminal holds the
  // cursor there. After a repeat that stops one short of it where the
  // terminal did not say where that leaves the cursor, it stands in the
  // last column with a wrap pending in some terminals and not in others: a
  // CR takes it to column 1 of the row in either, as after a wrap. Where a
  // glyph in the last column may move the cursor on at once, where it went
  // is not known.
  const bool filled = next > target.columns;
  if (filled || (repeat && !target.KnowsCursorAfterRepeat(next))) {
    pen.cursor.known = false;
    pen.cursor.wrap_pending = target.HoldsInLastColumn();
    pen.cursor.wrap_sure = filled && pen.cursor.wrap_pending;
  } else {
    pen.cursor.column = next;
  }
}

}  // namespace kesmir
