// The pen: SGR, character set and glyphs written, each with its bytes.
#include "pen.h"

namespace kesmir {

namespace {

// What a look asks of the SGR: its colours as the profile sends them.
struct SgrWanted {
  bool blank;
  int fg, bg;
  bool blink, bold;
};

SgrWanted WantedFor(Look look, const OutputProfile& profile) {
  const bool eight = profile.eight_colours();
  const bool blank = IsBlank(look);
  const int fg = FgOf(look);
  return SgrWanted{blank, eight ? (fg & 7) : fg, BgOf(look), BlinkOf(look),
                   !blank && eight && fg >= 8};
}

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

Params Delta(const Sgr& have, const SgrWanted& want, const OutputProfile& profile) {
  Params delta;
  if (have.blink != want.blink) delta.Add(want.blink ? "5" : "25");
  if (!want.blank) {
    if (profile.eight_colours() && have.bold != want.bold) delta.Add(want.bold ? "1" : "22");
    if (have.fg != want.fg) delta.Add(profile.fg(want.fg));
  }
  if (have.bg != want.bg) delta.Add(profile.bg(want.bg));
  return delta;
}

Params Reset(const SgrWanted& want, const OutputProfile& profile) {
  Params reset;
  reset.Add("0");
  if (!want.blank) reset.Add(profile.fg(want.fg));
  if (want.blink) reset.Add("5");
  if (want.bold) reset.Add("1");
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
  const SgrWanted want = WantedFor(look, profile);
  if (sgr.bg != want.bg || sgr.blink != want.blink) return false;
  return want.blank || (sgr.fg == want.fg && sgr.bold == want.bold);
}

void SetSgr(Pen& pen, Look look, const OutputProfile& profile, std::string& out) {
  if (SgrFits(pen.sgr, look, profile)) return;
  const SgrWanted want = WantedFor(look, profile);
  const Params reset = Reset(want, profile);
  out += "\x1b[";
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
      pen.last = kUnknownLook;
      return;
    }
  }
  out += reset.text();
  out += 'm';
  pen.sgr = Sgr{true, want.blank ? Sgr::kDefaultColour : want.fg, want.bg, want.blink, want.bold};
  pen.last = kUnknownLook;
}

void ResetSgr(Pen& pen, std::string& out) {
  out += "\x1b[0m";
  pen.sgr = Sgr{true, Sgr::kDefaultColour, Sgr::kDefaultColour, false, false};
  pen.last = kUnknownLook;
}

void UseSet(Pen& pen, bool lines, const OutputProfile& profile, std::string& out) {
  if (!profile.switches_sets() || (pen.set_known && pen.lines == lines)) return;
  if (profile.sets_by_g0()) {
    out += lines ? "\x1b(0" : "\x1b(B";
  } else {
    out += lines ? '\x0e' : '\x0f';  // SO: G1, SI: G0
  }
  pen.lines = lines;
  pen.set_known = true;
  pen.last = kUnknownLook;
}

void PutGlyphs(Pen& pen, Look look, int count, bool repeat, const OutputProfile& profile,
               int columns, std::string& out) {
  const Glyph& glyph = profile.glyph_of(look);
  // The line-drawing set is in force for the bytes it maps, and only then.
  UseSet(pen, glyph.lines, profile, out);
  if (repeat && count > 1) {
    out += glyph.text();
    AppendCsi(out, count - 1, 'b');
  } else {
    for (int i = 0; i < count; ++i) out += glyph.text();
  }
  pen.last = look;
  const int next = pen.column + count;
  if (next > columns) {
    pen.cursor_known = false;  // a wrap is pending in the last column
    pen.wrap_pending = true;
  } else if (repeat && count > 1 && next == columns) {
    // Some emulators (libvterm) take a repeat that stops one short of the
    // last column as having filled it; a motion of our own puts that right.
    pen.cursor_known = false;
  } else {
    pen.column = next;
  }
}

}  // namespace kesmir
