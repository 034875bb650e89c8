/*
 * Turns the gathered facts about a terminal into the choices drawing depends on, and into a
 * refusal where the cursor cannot be placed as needed. ChooseProfile and UnusableTerminal work
 * independently: each reads only the TerminalFacts it is given, and neither calls the other, so a
 * profile comes out even for a terminal that would be refused. Most choices weigh terminfo's
 * answers against the TERM name, which fills in where the entry is absent or says too little. The
 * name tests share one family matcher, so a change to a family list can alter several choices at
 * once.
 */
#include "terminal_profile.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kesmir {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (StartsWith(text, p)) return true;
  return false;
}

// A capability's bytes as terminfo writes them: \E for ESC, ^X for the
// other controls, \ooo past ASCII.
std::string TerminfoForm(std::string_view bytes) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not compare as negative and pass for control
  // characters.
  for (const unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\E";
    } else if (c < 0x20 || c == 0x7F) {
      out += '^';
      // Flipping bit 6 gives the caret letter: 0x01 becomes A, and 0x7F becomes ?.
      out += static_cast<char>(c ^ 0x40);
    } else if (c >= 0x80) {
      out += '\\';
      // Three octal digits, highest first: 0x9B gives \233.
      for (const int shift : {6, 3, 0}) out += static_cast<char>('0' + ((c >> shift) & 7));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool IsLinuxConsole(std::string_view term) { return term == "linux" || StartsWith(term, "linux-"); }

bool IsTmux(const TerminalFacts& facts) {
  return StartsWith(facts.term, "tmux") || (facts.inside_tmux && StartsWith(facts.term, "screen"));
}

// A TERM of a family: its name, or its name followed by anything but a
// letter (xterm-256color, screen.xterm, iterm2).
bool OfFamily(std::string_view term, std::string_view family) {
  if (!StartsWith(term, family)) return false;
  if (term.size() == family.size()) return true;
  // The letter test keeps short names from swallowing longer ones: "st" takes "st-256color" but
  // not "sterm".
  const char next = term[family.size()];
  return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

bool OfAny(std::string_view term, std::span<const std::string_view> families) {
  for (std::string_view family : families)
    if (OfFamily(term, family)) return true;
  return false;
}

// Families whose members all take the bright colours SGR 90-97, whatever
// their terminfo entry counts.
bool KnownBrightFamily(std::string_view term) { return OfAny(term, BrightColourFamilies()); }

// Families that understand the DEC line-drawing set (ESC ( 0).
bool KnownLineDrawingFamily(std::string_view term) {
  return KnownBrightFamily(term) || IsLinuxConsole(term) ||
         StartsWithAny(term, {"vt1", "vt2", "vt3", "vt4", "vt5", "ansi"});
}

// The Linux console has its eight colours whatever COLORTERM says; elsewhere
// COLORTERM, then terminfo's count, then the name.
ColorMode ColorsOf(const TerminalFacts& facts, std::string_view term) {
  if (IsLinuxConsole(term)) return ColorMode::k8;
  if (facts.colorterm == "truecolor" || facts.colorterm == "24bit") return ColorMode::kTrueColor;
  // The count is -1 without an entry, so both comparisons fail and the name decides. TERM=xterm
  // with a count of 8 still gets k16, through its family.
  if (facts.terminfo_colors >= 256 || term.find("256color") != std::string_view::npos)
    return ColorMode::k256;
  if (facts.terminfo_colors >= 16 || KnownBrightFamily(term)) return ColorMode::k16;
  return ColorMode::k8;
}

TerminalProfile::LastCell LastCellWay(const TerminalFacts& facts) {
  using LastCell = TerminalProfile::LastCell;
  if (facts.terminfo_ich) return LastCell::kInsertCharacter;
  return facts.terminfo_smir ? LastCell::kInsertMode : LastCell::kNotDrawn;
}

}  // namespace

// The README's table "Terminals known by name" lists these, and a test
// holds the two to each other.
std::span<const std::string_view> BrightColourFamilies() {
  // Static storage: the returned span points into this array after the call ends.
  static constexpr std::string_view kFamilies[] = {
      "xterm", "rxvt",      "screen", "tmux",  "vte",     "gnome",   "konsole", "kitty",
      "foot",  "alacritty", "st",     "putty", "wezterm", "contour", "iterm"};
  return kFamilies;
}

std::span<const std::string_view> RepFamilies() {
  static constexpr std::string_view kFamilies[] = {"tmux", "foot", "contour", "wezterm"};
  return kFamilies;
}

TerminalProfile ChooseProfile(const TerminalFacts& facts) {
  TerminalProfile profile;
  const std::string_view term = facts.term;
  const bool linux_console = IsLinuxConsole(term);

  profile.colors = ColorsOf(facts, term);

  if (facts.utf8) {
    profile.glyphs = GlyphMode::kUnicode;
  } else if (facts.terminfo_acsc || KnownLineDrawingFamily(term)) {
    profile.glyphs = GlyphMode::kDecGraphics;
  } else {
    profile.glyphs = GlyphMode::kAscii;
  }
  if (!facts.utf8) profile.charset = facts.codeset;

  profile.rep =
      !linux_console && (facts.terminfo_rep || IsTmux(facts) || OfAny(term, RepFamilies()));

  // IsTmux catches a tmux TERM even where TMUX is not set; inside_tmux catches any other TERM used
  // within tmux.
  profile.dec_in_utf8 = profile.glyphs == GlyphMode::kUnicode && !linux_console &&
                        !facts.terminfo_u8 && !IsTmux(facts) && !facts.inside_tmux &&
                        !StartsWith(term, "screen") &&
                        (StartsWith(term, "xterm") || (facts.terminfo_acsc && facts.terminfo_rep));

  // The console's name counts only when no entry was found; an entry without bce turns erasing off
  // there too.
  profile.erase = facts.terminfo_bce || (!facts.terminfo_found && linux_console);

  profile.tabs = facts.terminfo_init_tabs == 8 && facts.terminfo_ht;

  // At most one of these two is true, and without am both stay false.
  profile.wraps = facts.terminfo_am && facts.terminfo_xenl;
  profile.wraps_at_once = facts.terminfo_am && !facts.terminfo_xenl;
  profile.last_cell = LastCellWay(facts);

  profile.sync = facts.terminfo_sync;
  return profile;
}

std::optional<std::string> UnusableTerminal(const TerminalFacts& facts) {
  const std::string terminal = "this terminal (TERM=" + facts.term + ")";
  // Tested before cup, since a hardcopy entry may lack cup as well and would then get the less
  // exact reason.
  if (facts.terminfo_found && facts.terminfo_hc) {
    return terminal + " prints on paper (terminfo hc): it cannot place the cursor";
  }
  if (facts.term == "dumb" || (facts.terminfo_found && facts.terminfo_cup.empty())) {
    return terminal + " cannot place the cursor";
  }
  // An empty cup has already returned above, so the message always has a sequence to show.
  if (facts.terminfo_found && !facts.terminfo_cup_csi) {
    return terminal + " places the cursor otherwise than by CSI row ; column H (terminfo cup=" +
           TerminfoForm(facts.terminfo_cup) + ")";
  }
  return std::nullopt;
}

}  // namespace kesmir
