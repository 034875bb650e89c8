// Reads the environment, the locale and the terminfo entry. term.h defines a
// macro for every capability name, so it stays inside this one file.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "locale_charset.h"
#include "terminal_profile.h"

#if defined(KESMIR_HAVE_TERMINFO)
#include <curses.h>
#include <term.h>
#endif

namespace kesmir {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The locale glibc takes its character set from: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty.
std::string NamedLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = Env(name);
    if (!value.empty()) return value;
  }
  return {};
}

// The locale's character set as setlocale loaded it. Where the locale the
// environment names cannot be loaded here (not generated on this machine,
// or a program linked wholly static reading another glibc's locale data),
// setlocale leaves the C locale; the terminal still speaks the set the
// name carries (en_US.UTF-8, de_DE.ISO-8859-15@euro), so that is taken.
std::string LocaleCodeset() {
  const char* langinfo = nl_langinfo(CODESET);
  std::string codeset = langinfo != nullptr ? langinfo : "";
  const char* loaded = setlocale(LC_CTYPE, nullptr);
  const bool plain_c =
      loaded == nullptr || std::strcmp(loaded, "C") == 0 || std::strcmp(loaded, "POSIX") == 0;
  const std::string named = NamedLocale();
  const std::string_view named_codeset = CodesetOfLocaleName(named);
  if (!plain_c || named_codeset.empty()) return codeset;
  // Where the named locale loads, the C locale is this process's own choice.
  if (locale_t probe = newlocale(LC_CTYPE_MASK, named.c_str(), nullptr)) {
    freelocale(probe);
    return codeset;
  }
  return std::string(named_codeset);
}

// The character set of the locale the environment names, loaded apart
// from the process's, which stays as it is: used by this thread for the
// one question (nl_langinfo_l gives the C locale's set in a program linked
// wholly static). Where it cannot be loaded, the set its name carries, as
// above.
std::string EnvironmentCodeset() {
  locale_t named = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (named == nullptr) {
    const std::string name = NamedLocale();
    const std::string_view from_name = CodesetOfLocaleName(name);
    return from_name.empty() ? std::string("ANSI_X3.4-1968") : std::string(from_name);
  }
  const locale_t before = uselocale(named);
  const char* langinfo = nl_langinfo(CODESET);
  std::string codeset = langinfo != nullptr ? langinfo : "";
  uselocale(before);
  freelocale(named);
  return codeset;
}

#if defined(KESMIR_HAVE_TERMINFO)
// A string capability, or nullptr when the entry has none (or cancels it).
const char* StringOrNull(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's documented answer for no string
  if (value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// A string capability's bytes; empty when the entry has none (or cancels it).
std::string StringCapability(const char* name) {
  const char* value = StringOrNull(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Whether `moved` is the ECMA-48 move CSI row ; column H to `row` and
// `column` (counted from 1): CSI as ESC [ or the byte 9B, leading zeros
// and terminfo's padding ($<5>) aside.
bool IsCsiMove(std::string_view moved, int row, int column) {
  std::string bytes;
  for (std::size_t at = 0; at < moved.size(); ++at) {
    const std::size_t end = moved.find('>', at);
    if (moved.substr(at, 2) == "$<" && end != std::string_view::npos) {
      at = end;
    } else {
      bytes += moved[at];
    }
  }
  std::string_view rest = bytes;
  if (rest.starts_with("\x1b[")) {
    rest.remove_prefix(2);
  } else if (rest.starts_with('\x9b')) {
    rest.remove_prefix(1);
  } else {
    return false;
  }
  const auto number = [&rest](char after) {
    int value = 0;
    std::size_t digits = 0;
    for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits)
      value = std::min(value * 10 + (rest[digits] - '0'), 100'000);
    const bool ends = digits > 0 && digits < rest.size() && rest[digits] == after;
    rest.remove_prefix(ends ? digits + 1 : rest.size());
    return ends ? value : -1;
  };
  return number(';') == row && number('H') == column && rest.empty();
}

// Whether cup, tried on a few cells, moves as the renderer does.
bool MovesByCsi(const char* cup) {
  constexpr std::pair<int, int> kCells[] = {{0, 0}, {9, 41}, {24, 79}};
  for (const auto& [row, column] : kCells) {
    const char* moved = tiparm(cup, row, column);
    if (moved == nullptr || !IsCsiMove(moved, row + 1, column + 1)) return false;
  }
  return true;
}

void ReadKeys(TerminalFacts& facts, std::span<const std::string_view> key_capabilities) {
  for (std::string_view name : key_capabilities) {
    const std::string cap(name);
    std::string bytes = StringCapability(cap.c_str());
    if (!bytes.empty()) facts.terminfo_keys.emplace_back(cap, std::move(bytes));
  }
  facts.smkx = StringCapability("smkx");
  facts.rmkx = StringCapability("rmkx");
}

void ReadTerminfo(TerminalFacts& facts, std::span<const std::string_view> key_capabilities) {
  if (facts.term.empty()) return;
  int error = 0;
  // Quiet: with an error pointer setupterm reports instead of printing. A
  // hardcopy terminal's entry loads, and setupterm still says no (error 1):
  // its entry is read all the same, so that the terminal is refused by it.
  const int loaded = setupterm(facts.term.c_str(), -1, &error);
  if (loaded != OK && !(error == 1 && cur_term != nullptr)) return;
  facts.terminfo_found = true;
  facts.terminfo_colors = tigetnum(const_cast<char*>("colors"));
  const auto has_string = [](const char* name) { return StringOrNull(name) != nullptr; };
  facts.terminfo_rep = has_string("rep");
  facts.terminfo_acsc = has_string("acsc");
  facts.terminfo_sync = has_string("Sync");
  facts.terminfo_bce = tigetflag(const_cast<char*>("bce")) > 0;
  facts.terminfo_u8 = tigetnum(const_cast<char*>("U8")) > 0;
  facts.terminfo_init_tabs = tigetnum(const_cast<char*>("it"));
  facts.terminfo_ht = StringCapability("ht") == "\t";
  facts.terminfo_am = tigetflag(const_cast<char*>("am")) > 0;
  facts.terminfo_xenl = tigetflag(const_cast<char*>("xenl")) > 0;
  facts.terminfo_hc = tigetflag(const_cast<char*>("hc")) > 0;
  if (const char* cup = StringOrNull("cup")) {
    facts.terminfo_cup = cup;
    facts.terminfo_cup_csi = MovesByCsi(cup);
  }
  facts.terminfo_ich =
      StringCapability("ich1") == "\x1b[@" || StringCapability("ich") == "\x1b[%p1%d@";
  facts.terminfo_smir =
      StringCapability("smir") == "\x1b[4h" && StringCapability("rmir") == "\x1b[4l";
  facts.terminfo_names = ttytype;
  facts.smcup = StringCapability("smcup");
  facts.rmcup = StringCapability("rmcup");
  ReadKeys(facts, key_capabilities);
  del_curterm(cur_term);
  cur_term = nullptr;
}
#else
void ReadTerminfo(TerminalFacts&, std::span<const std::string_view>) {}
#endif

}  // namespace

TerminalFacts GatherTerminalFacts(std::span<const std::string_view> key_capabilities,
                                  bool environment_locale) {
  TerminalFacts facts;
  facts.term = Env("TERM");
  facts.colorterm = Env("COLORTERM");
  facts.inside_tmux = !Env("TMUX").empty();
  facts.codeset = environment_locale ? EnvironmentCodeset() : LocaleCodeset();
  facts.utf8 = IsUtf8Codeset(facts.codeset);
  ReadTerminfo(facts, key_capabilities);
  return facts;
}

}  // namespace kesmir
