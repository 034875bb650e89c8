// The single-byte character sets the program carries, held to this
// machine's iconv so that they cannot drift from it; the names they go by;
// and the locale's character set where setlocale cannot load the locale.
#include "locale_charset.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_profile.h"

namespace kesmir {
namespace {

std::string Differences(const HighByteTable& got, const HighByteTable& iconv) {
  std::ostringstream out;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != iconv[i]) {
      out << std::hex << " byte 0x" << 0x80 + i << ": U+" << static_cast<unsigned>(got[i])
          << " where iconv reads U+" << static_cast<unsigned>(iconv[i]) << ";";
    }
  }
  return out.str();
}

// Every carried set, looked up by its name, is what this machine's iconv
// reads it as: a table written on another machine, or edited by hand, that
// differs shows here. make charset-tables writes them anew.
TEST(CarriedCharsets, AreWhatIconvReads) {
  ASSERT_FALSE(CarriedCharsets().empty());
  std::vector<std::string> unknown;
  for (const CarriedCharset& set : CarriedCharsets()) {
    const std::optional<HighByteTable> iconv = IconvCharset(set.name);
    if (!iconv) {
      unknown.emplace_back(set.name);
      continue;
    }
    const std::optional<HighByteTable> carried = SingleByteCharset(set.name);
    ASSERT_TRUE(carried) << set.name;
    EXPECT_EQ(*carried, *iconv) << set.name << ":" << Differences(*carried, *iconv);
  }
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& name : unknown) names += " " + name;
    GTEST_SKIP() << "this machine's iconv does not know" << names
                 << " (its converters missing?): those were not compared";
  }
}

// Each single-byte set a locale of glibc is built for is carried, so that a
// program without the machine's converters draws every such locale.
TEST(CarriedCharsets, HoldEverySingleByteSetOfTheLocales) {
  std::ifstream supported("/usr/share/i18n/SUPPORTED");
  if (!supported) GTEST_SKIP() << "no /usr/share/i18n/SUPPORTED here (the locales package)";
  std::set<std::string> codesets;
  std::string locale, codeset;
  while (supported >> locale >> codeset) codesets.insert(codeset);
  int single_byte = 0;
  for (const std::string& name : codesets) {
    if (!IconvCharset(name)) continue;  // UTF-8, EUC-JP, GB18030 ...
    ++single_byte;
    const bool carried = std::any_of(
        CarriedCharsets().begin(), CarriedCharsets().end(),
        [&name](const CarriedCharset& set) { return CharsetKey(set.name) == CharsetKey(name); });
    EXPECT_TRUE(carried) << name << " is not carried: add it to tools/charset_tables.cpp";
  }
  EXPECT_GT(single_byte, 10);
}

// A set is found under each spelling of its name that locales and C
// libraries use.
TEST(CarriedCharsets, AreFoundUnderEverySpelling) {
  const struct {
    const char* name;
    std::vector<const char*> spellings;
  } kSpellings[] = {
      {"ISO-8859-1", {"ISO8859-1", "iso88591", "ISO_8859-1", "iso-8859-1"}},
      {"ISO-8859-15", {"ISO8859-15", "iso885915"}},
      {"KOI8-R", {"koi8r", "KOI8R"}},
      {"CP1252", {"cp1252", "WINDOWS-1252", "windows1252"}},
      {"CP437", {"IBM437", "ibm437"}},
      {"CP866", {"IBM866"}},
  };
  for (const auto& set : kSpellings) {
    const std::optional<HighByteTable> table = SingleByteCharset(set.name);
    ASSERT_TRUE(table) << set.name;
    for (const char* spelling : set.spellings) {
      EXPECT_EQ(CharsetKey(spelling), CharsetKey(set.name)) << spelling;
      EXPECT_EQ(SingleByteCharset(spelling), table) << spelling;
    }
  }
  EXPECT_NE(CharsetKey("ISO-8859-1"), CharsetKey("ISO-8859-11"));
  EXPECT_NE(CharsetKey("CP1251"), CharsetKey("CP125"));
}

// A set that composes holds each letter back in case a mark follows it;
// the letter still counts as the byte's character.
TEST(IconvCharset, ComposingSetsGiveTheirLetters) {
  const struct {
    const char* set;
    std::uint8_t byte;
    char32_t character;
  } kLetters[] = {
      {"CP1255", 0xE0, 0x05D0},  // alef
      {"CP1258", 0xC0, 0x00C0},  // A grave
      {"CP1258", 0xE2, 0x00E2},  // a circumflex
  };
  for (const auto& letter : kLetters) {
    const std::optional<HighByteTable> table = IconvCharset(letter.set);
    if (!table) GTEST_SKIP() << "this machine's iconv does not know " << letter.set;
    EXPECT_EQ(static_cast<unsigned>((*table)[letter.byte - 0x80]),
              static_cast<unsigned>(letter.character))
        << letter.set << " byte " << static_cast<int>(letter.byte);
  }
}

// A set the program does not carry is read through iconv, as before.
TEST(SingleByteCharset, OtherSetsGoThroughIconv) {
  const std::optional<HighByteTable> mac = IconvCharset("MACINTOSH");
  if (!mac) GTEST_SKIP() << "this machine's iconv does not know MACINTOSH";
  EXPECT_EQ(static_cast<unsigned>((*mac)[0]), 0xC4U);  // A umlaut
  EXPECT_EQ(SingleByteCharset("MACINTOSH"), mac);
}

TEST(IsUtf8Codeset, TakesEverySpelling) {
  for (const char* name : {"UTF-8", "utf8", "utf-8", "UTF8"}) EXPECT_TRUE(IsUtf8Codeset(name));
  for (const char* name : {"", "UTF-16", "ISO-8859-1", "ANSI_X3.4-1968"})
    EXPECT_FALSE(IsUtf8Codeset(name)) << name;
}

TEST(CodesetOfLocaleName, IsThePartAfterTheDot) {
  const struct {
    const char* locale;
    const char* codeset;
  } kNames[] = {
      {"en_US.UTF-8", "UTF-8"},
      {"C.UTF-8", "UTF-8"},
      {"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
      {"de_DE.iso885915@euro", "iso885915"},
      {"ru_RU.KOI8-R", "KOI8-R"},
      {"de_DE@euro", ""},
      {"de_DE", ""},
      {"C", ""},
      {"POSIX", ""},
      {"", ""},
  };
  for (const auto& name : kNames) EXPECT_EQ(CodesetOfLocaleName(name.locale), name.codeset);
}

// The facts' character set where the process keeps the C locale: taken from
// the locale's name only when that locale cannot be loaded here, the name
// read from LC_ALL, LC_CTYPE and LANG in glibc's order.
class UnloadedLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    locale_ = old != nullptr ? old : "C";
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    std::setlocale(LC_CTYPE, "C");
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
    std::setlocale(LC_CTYPE, locale_.c_str());
  }

  static void Set(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string locale_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(UnloadedLocaleTest, TheNameGivesTheCharacterSet) {
  const std::string c_codeset = nl_langinfo(CODESET);
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string codeset;
    bool utf8;
  } kCases[] = {
      {"xx_XX.UTF-8", nullptr, nullptr, "UTF-8", true},
      {nullptr, nullptr, "xx_XX.utf8", "utf8", true},
      {"xx_XX.ISO-8859-15@euro", nullptr, nullptr, "ISO-8859-15", false},
      {"", "xx_XX.KOI8-R", "xx_XX.UTF-8", "KOI8-R", false},
      {"xx_XX.ISO-8859-1", "xx_XX.KOI8-R", nullptr, "ISO-8859-1", false},
      // No set in the name, or nothing named: the C locale's own.
      {"xx_XX", nullptr, nullptr, c_codeset, false},
      {nullptr, nullptr, nullptr, c_codeset, false},
      {"C", nullptr, nullptr, c_codeset, false},
  };
  // The same whether the process's locale or the environment's is asked
  // for: neither loads.
  for (const bool environment : {false, true}) {
    for (const auto& c : kCases) {
      Set("LC_ALL", c.lc_all);
      Set("LC_CTYPE", c.lc_ctype);
      Set("LANG", c.lang);
      const TerminalFacts facts = GatherTerminalFacts({}, environment);
      const std::string where = std::string("LC_ALL=") + (c.lc_all ? c.lc_all : "(unset)") +
                                " LC_CTYPE=" + (c.lc_ctype ? c.lc_ctype : "(unset)") +
                                " LANG=" + (c.lang ? c.lang : "(unset)") +
                                (environment ? ", the environment's" : ", the process's");
      EXPECT_EQ(facts.codeset, c.codeset) << where;
      EXPECT_EQ(facts.utf8, c.utf8) << where;
    }
  }
}

// A locale that loads but that this process has not set leaves the C
// locale's set: the facts follow the process, not its environment.
TEST_F(UnloadedLocaleTest, ALocaleThatLoadsIsNotTakenFromItsName) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  Set("LC_ALL", "C.UTF-8");
  const TerminalFacts facts = GatherTerminalFacts();
  EXPECT_FALSE(facts.utf8);
  EXPECT_EQ(facts.codeset, nl_langinfo(CODESET));
}

// Asked for the environment's locale, a program that never called
// setlocale still draws in the set its environment names, and its own
// locale stays as it was.
TEST_F(UnloadedLocaleTest, TheEnvironmentsLocaleIsTakenWithoutSettingIt) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  Set("LC_ALL", "C.UTF-8");
  const TerminalFacts facts = GatherTerminalFacts({}, true);
  EXPECT_TRUE(facts.utf8) << facts.codeset;
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
}  // namespace kesmir
