// Typed letters in a single-byte locale: each byte read through the
// locale's character set and given its code page 437 code where it has one.
#include "charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

#include "decoding.h"
#include "key_decoder.h"

namespace kesmir {
namespace {

struct TypedCase {
  const char* codeset;
  std::uint8_t byte;
  std::uint8_t code;  // 0: none
  const char* what;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.codeset << " byte " << static_cast<int>(c.byte) << " (" << c.what << ")";
}

class TypedCodeTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCodeTest, GivesTheCodePage437Code) {
  EXPECT_EQ(static_cast<int>(TypedCode(GetParam().byte, GetParam().codeset)),
            static_cast<int>(GetParam().code));
}

const TypedCase kTyped[] = {
    {"ISO-8859-1", 0xE9, 130, "e acute"},
    {"ISO-8859-1", 0xFC, 129, "u umlaut"},
    {"ISO-8859-1", 0xF1, 164, "n tilde"},
    {"ISO-8859-1", 0xA3, 156, "pound"},
    {"ISO-8859-1", 0xC4, 142, "A umlaut"},
    {"ISO-8859-1", 0xBF, 168, "inverted question mark"},
    {"ISO-8859-1", 0xBD, 171, "one half"},
    {"ISO-8859-1", 0xDF, 225, "sharp s"},
    {"ISO-8859-1", 0xF8, 0, "o slash has no code"},
    {"ISO-8859-1", 0xA0, 0, "no-break space is not typed"},
    {"ISO-8859-1", 0x85, 0, "a C1 control"},
    {"ISO-8859-1", 'a', 'a', "ASCII"},
    {"ISO-8859-15", 0xA4, 0, "euro has no code"},
    {"ISO-8859-15", 0xE9, 130, "e acute"},
    {"KOI8-R", 0x9B, 245, "bottom half integral"},
    {"KOI8-R", 0xC1, 0, "Cyrillic a has no code"},
    {"CP850", 0x82, 130, "e acute"},
    {"UTF-8", 0xE9, 0, "a lead byte alone"},
};

INSTANTIATE_TEST_SUITE_P(Charsets, TypedCodeTest, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<TypedCase>& param_info) {
                           return testing::NameOf(param_info.param.codeset) + "_" +
                                  testing::NameOf(param_info.param.what);
                         });

TEST(SingleByteCharset, OnlySetsOfOneByteACharacterAreTables) {
  for (const char* name : {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP1252"}) {
    EXPECT_TRUE(SingleByteCharset(name).has_value()) << name;
  }
  for (const char* name : {"UTF-8", "utf8", "", "ANSI_X3.4-1968", "EUC-JP", "NO-SUCH-SET"}) {
    EXPECT_FALSE(SingleByteCharset(name).has_value()) << name;
  }
}

// The decoder built for a Latin-1 terminal reads its letters, while keys
// and Alt work as anywhere.
TEST(SingleByteDecoder, Latin1LettersKeysAndAlt) {
  TerminalRecord record;
  record.facts.utf8 = false;
  record.facts.codeset = "ISO-8859-1";
  const auto make = [&record] { return KeyDecoder(record); };
  testing::ExpectEverySplit(make, "\xe9\xfc\xf1\xa3", "é ü ñ £");
  testing::ExpectEverySplit(make, "\x1bx\x1b[A\xe9", "Alt+X Up é");
  testing::ExpectEverySplit(make, "\x1b\xe9", "Esc é");  // ESC and a letter: no Alt form
  testing::ExpectEverySplit(make,
                            "\x9b"
                            "B",
                            "Down");  // the 8-bit CSI of the set
  // The same bytes as UTF-8 where the locale is UTF-8: é is C3 A9.
  record.facts.utf8 = true;
  testing::ExpectEverySplit(make, "\xc3\xa9\xe9q", "é q");
}

// In a UTF-8 locale the facts say so and letters come as UTF-8, as before.
TEST(SingleByteDecoder, RealUtf8LocaleKeepsUtf8) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::optional<TerminalFacts> facts = testing::FactsOf("xterm-256color");
  std::setlocale(LC_CTYPE, saved.c_str());
  if (!facts) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  EXPECT_TRUE(facts->utf8);
  EXPECT_EQ(facts->codeset, "UTF-8");
  TerminalRecord record;
  record.facts = *facts;
  testing::ExpectEverySplit([&record] { return KeyDecoder(record); }, "\xc3\xa9\xc3\xbc", "é ü");
}

// In a real ISO-8859-1 locale, when this machine has one generated.
TEST(SingleByteDecoder, RealLatin1Locale) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = old ? old : "C";
  const char* found = nullptr;
  for (const char* name : {"en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1",
                           "de_DE.iso88591", "fr_FR.ISO-8859-1", "C.ISO-8859-1"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    GTEST_SKIP() << "no ISO-8859-1 locale generated (locale -a); the sets are tested by name";
  }
  const std::optional<TerminalFacts> facts = testing::FactsOf("xterm-256color");
  std::setlocale(LC_CTYPE, saved.c_str());
  if (!facts) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  EXPECT_FALSE(facts->utf8);
  TerminalRecord record;
  record.facts = *facts;
  testing::ExpectEverySplit([&record] { return KeyDecoder(record); }, "\xe9\xfc", "é ü");
}

}  // namespace
}  // namespace kesmir
