// What a terminal can show and which sequences it understands, chosen once
// at start from the environment and the terminfo entry. Pure: the facts go
// in, a profile comes out, so every row of the table below is testable.
//
// What each kind of terminal gets:
//
//   TERM / COLORTERM / locale        colours            glyphs      REP  sync
//   -------------------------------  -----------------  ----------  ---  ----
//   COLORTERM=truecolor or 24bit     24-bit, exact PC   (locale)     *    *
//   TERM=linux (the Linux console)   8 + bold brights   (locale)     -    -
//   terminfo colors >= 256, or TERM  256, nearest cube  (locale)     *    *
//     naming 256color                  or grey entry
//   terminfo colors >= 16, or a TERM 16 (SGR 90-97)    (locale)     *    *
//     family known for bright
//     colours (xterm, rxvt, screen,
//     tmux, vte, konsole, kitty,
//     foot, alacritty, st, putty,
//     wezterm, contour, gnome, iterm)
//   anything else (vt100, ansi...)   8 + bold brights   (locale)     *    *
//   no cup, hc, or a cup that is not refused: the renderer places the
//     CSI row ; column H (dumb,        cursor by CSI row ; column H alone
//     tty33, vt52)
//
//   glyphs:  a UTF-8 locale          code page 437 as Unicode
//            any other locale        what its character set holds (é, £,
//                                      ° in ISO-8859-1) as its own bytes,
//                                      and full blocks as blanks in their
//                                      colour; of the rest:
//              with terminfo acsc or   frames, shades and a few symbols in
//              a known TERM family     the DEC line-drawing set, the rest
//                                      as ASCII stand-ins
//              otherwise               ASCII stand-ins only
//   REP (*): terminfo `rep`, or tmux (TERM tmux*, or screen* inside tmux),
//            foot, contour, wezterm; never on the Linux console; used for
//            runs of one-byte glyphs (blanks, ASCII, line-drawing set), and
//            of UTF-8 glyphs once the REP probe showed the terminal repeats
//            them (xterm does, tmux does not)
//   sync (*): terminfo extended `Sync`; besides, wherever the terminal
//            answers that it knows mode 2026 (the record, not this profile)
//   tabs:    HT to the next tab stop where terminfo has `it#8` and `ht`, and
//            the terminal showed (the record) that its stops are every 8
//            columns, or told them so that the program may set its own
//   wraps:   a glyph in the last column leaves a wrap pending where terminfo
//            has `am` and `xenl`; a glyph for column 1 then goes straight
//            after it, with no move, where autowrap is known on (the record).
//            Without `xenl` the cursor after the last column is not known,
//            and the bottom-right cell is drawn one column short and pushed
//            into place by inserting the one before it (`ich1`/`ich`, else
//            `smir`/`rmir`), or not drawn at all
//   erase (ECH, EL) is used only where terminfo says `bce` (erased cells
//            take the current background), or on the Linux console
//   DEC graphics in UTF-8: xterm (TERM xterm*) and terminals whose
//            terminfo has both `acsc` and `rep`; never where terminfo says
//            `U8` (the terminal ignores the line-drawing set in UTF-8 mode:
//            the Linux console, GNU screen), nor inside tmux (it keeps such
//            cells as ASCII letters with a charset flag, so what it hands
//            on as text, capture-pane for one, is the letter)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesmir {

enum class ColorMode {
  kTrueColor,  // 38;2;r;g;b with the exact PC palette
  k256,        // 38;5;n, the nearest entry of the 6x6x6 cube or grey ramp
  k16,         // 30-37, 90-97, 40-47
  k8,          // 30-37, 40-47; bright foregrounds by bold
};

enum class GlyphMode {
  kUnicode,      // UTF-8
  kDecGraphics,  // DEC special graphics for lines and shades, ASCII else
  kAscii,        // ASCII stand-ins only
};

struct TerminalProfile {
  ColorMode colors = ColorMode::k16;
  GlyphMode glyphs = GlyphMode::kUnicode;
  bool rep = false;    // CSI n b repeats the last glyph
  bool erase = false;  // ECH and EL fill with the current background
  bool sync = false;   // CSI ? 2026 h / l hold the picture until complete
  // With Unicode glyphs: the glyphs the DEC special graphics set holds
  // exactly (─ │ ┌ ▒ ° ± ...) go out from that set, designated as G1 and
  // switched in and out with SO and SI, so that runs of them are one byte a
  // glyph and can be repeated.
  bool dec_in_utf8 = false;
  // Outside UTF-8: the locale's character set by name (ISO-8859-1, KOI8-R
  // ...). The glyphs it holds go out as its own bytes, as the terminal reads
  // them in that locale; only the others need the line-drawing set or a
  // stand-in. Empty in UTF-8.
  std::string charset{};
  // HT is the tab character and the stops start every 8 columns (terminfo
  // `ht`, `it#8`): the terminal is asked where its stops are.
  bool tabs = false;
  // A glyph written in the last column leaves a wrap pending, and the next
  // glyph written goes to column 1 of the next row (terminfo `am` and
  // `xenl`).
  bool wraps = false;
  // A glyph written in the last column takes the cursor on to the next row
  // at once (terminfo `am` without `xenl`): where it stands after that is
  // not known (a program before may have turned autowrap off), and one in
  // the bottom-right cell would scroll the screen.
  bool wraps_at_once = false;
  // There, how the bottom-right cell goes in without a scroll: its glyph
  // written one column short, then the one before it inserted there (ICH,
  // or in insert mode), which pushes it into place; or not at all.
  enum class LastCell : std::uint8_t { kInsertCharacter, kInsertMode, kNotDrawn };
  LastCell last_cell = LastCell::kNotDrawn;
  friend bool operator==(const TerminalProfile&, const TerminalProfile&) = default;
};

// What the environment and the terminfo database say about the terminal.
struct TerminalFacts {
  std::string term;          // TERM
  std::string colorterm;     // COLORTERM
  bool inside_tmux = false;  // TMUX is set
  bool utf8 = true;          // the locale's character set is UTF-8
  // The locale's character set by name: nl_langinfo's, or the one the
  // locale's name carries where setlocale could not load it.
  std::string codeset;

  // From the terminfo entry, when there is one.
  bool terminfo_found = false;
  int terminfo_colors = -1;
  bool terminfo_rep = false;
  bool terminfo_bce = false;
  bool terminfo_acsc = false;
  bool terminfo_sync = false;
  bool terminfo_u8 = false;     // U8: line drawing must be UTF-8 in UTF-8 mode
  int terminfo_init_tabs = -1;  // it#: the tab stops a terminal starts with
  bool terminfo_ht = false;     // ht is the tab character
  bool terminfo_am = false;     // am: writing past the last column wraps to the next row
  bool terminfo_xenl = false;   // xenl: and only once the next glyph comes
  bool terminfo_hc = false;     // hc: a hardcopy terminal, printing on paper
  // cup, the cursor's move to a cell, as the entry gives it (empty for
  // none), and whether it is the ECMA-48 CSI row ; column H that the
  // renderer speaks.
  std::string terminfo_cup;
  bool terminfo_cup_csi = false;
  bool terminfo_ich = false;   // ich1 or ich: CSI @ inserts a blank at the cursor
  bool terminfo_smir = false;  // smir, rmir: CSI 4 h and CSI 4 l enter and leave insert mode
  // The entry's names, as its first line gives them (st-256color|stterm-
  // 256color|simpleterm with 256 colors).
  std::string terminfo_names;
  // The keys the entry names, capability name and bytes (kdch1, \E[3~),
  // for the capabilities the key table takes.
  std::vector<std::pair<std::string, std::string>> terminfo_keys;
  // The keypad's application mode on and off (smkx, rmkx), empty for none.
  std::string smkx;
  std::string rmkx;
  // The second screen, on which a program draws while the first keeps
  // what was there (smcup, rmcup), empty for none.
  std::string smcup;
  std::string rmcup;
};

TerminalProfile ChooseProfile(const TerminalFacts& facts);

// The terminals known by name, by TERM (a family's name, or its name and
// anything but a letter after it): those that take the bright colours
// whatever terminfo counts, and those that take REP.
std::span<const std::string_view> BrightColourFamilies();
std::span<const std::string_view> RepFamilies();

// Why the program cannot run on this terminal, or nothing when it can: it
// must place the cursor by CSI row ; column H. Where terminfo has no entry
// for TERM, plain ANSI is tried.
std::optional<std::string> UnusableTerminal(const TerminalFacts& facts);

// The facts of the terminal the program runs on: the environment, the
// locale and terminfo, with the bytes of every key capability named in
// `key_capabilities` that the entry has. The locale is the process's as
// setlocale set it, or, with `environment_locale`, the one the environment
// names, whatever the process set (its own locale is not changed).
TerminalFacts GatherTerminalFacts(std::span<const std::string_view> key_capabilities = {},
                                  bool environment_locale = false);

}  // namespace kesmir
