// The program where neither the machine's locale data nor its character set
// converters can be reached, as a program linked wholly static finds them on
// a machine with another glibc: the locale's name still says what the
// terminal speaks, and the sets the program carries still draw and read it.
// The data go behind LOCPATH and GCONV_PATH pointed at an empty folder and,
// where user namespaces allow it, behind empty file systems mounted over the
// machine's own folders of both. KESMIR_PROGRAM names another program to
// try so (.ci/static-build.sh gives the static one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "scratch_dir.h"

namespace kesmir::e2e {
namespace {

namespace fs = std::filesystem;

// Where glibc keeps its converters and its locale data.
constexpr const char* kDataFolders[] = {
    "/usr/lib/x86_64-linux-gnu/gconv",
    "/usr/lib64/gconv",
    "/usr/lib/gconv",
    "/usr/lib/locale",
};

// A command that starts the program in a mount namespace of its own with an
// empty file system over each of those folders there are, and `environment`
// over the rest (the shell between keeps only one of each name); nothing
// where this machine allows no user namespaces.
std::vector<std::string> HidingWrapper(const std::vector<std::string>& environment) {
  if (std::system("unshare --map-root-user --mount true >/dev/null 2>&1") != 0) return {};
  std::string script = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; ";
  for (const char* folder : kDataFolders) {
    if (fs::is_directory(folder))
      script += "mount -t tmpfs none " + std::string(folder) + " || exit 126; ";
  }
  script += "exec \"$@\"";
  std::vector<std::string> wrapper = {
      "unshare", "--map-root-user", "--mount", "sh", "-c", script, "sh", "env"};
  wrapper.insert(wrapper.end(), environment.begin(), environment.end());
  return wrapper;
}

struct UnreachableCase {
  const char* name;
  const char* locale;
  const char* term;
  std::string drawn;   // bytes the first picture must hold, or empty
  std::string typed;   // typed on a command's screen, or nothing
  std::string echoed;  // what must come back for it
};
void PrintTo(const UnreachableCase& c, std::ostream* out) { *out << c.name; }

class UnreachableLocaleTest : public ::testing::TestWithParam<UnreachableCase> {
 protected:
  const testing::ScratchDir empty_{"no-locale"};
};

TEST_P(UnreachableLocaleTest, TheNameStillGivesTheCharacterSet) {
  const UnreachableCase& c = GetParam();
  ASSERT_FALSE(empty_.path().empty()) << "cannot make a scratch folder";
  PtySetup setup;
  setup.environment = {"LC_ALL=" + std::string(c.locale), "LANG=" + std::string(c.locale),
                       "TERM=" + std::string(c.term), "LOCPATH=" + empty_.path().string(),
                       "GCONV_PATH=" + empty_.path().string()};
  setup.wrapper = HidingWrapper(setup.environment);
  if (setup.wrapper.empty())
    std::cout << "no user namespaces here: LOCPATH hides the locale data, but the converters"
                 " stay in reach\n";
  if (const char* other = std::getenv("KESMIR_PROGRAM")) setup.program = other;

  PtyProgram program;
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.WaitForMenu())
      << "the menu never stood; it sent " << ::testing::PrintToString(program.output());
  if (!c.drawn.empty()) {
    EXPECT_NE(program.output().find(c.drawn), std::string::npos)
        << ::testing::PrintToString(c.drawn) << " not drawn";
  }
  if (c.typed.empty()) return;
  std::size_t before = program.output().size();
  program.Type("a");  // a command's screen, which echoes what is typed
  ASSERT_TRUE(program.ReadUntil([&] { return program.output().size() > before; }));
  ASSERT_TRUE(program.WaitForMenu());
  before = program.output().size();
  program.Type(c.typed);
  const bool echoed = program.ReadUntil(
      [&] { return program.output().find(c.echoed, before) != std::string::npos; },
      milliseconds(2000));
  EXPECT_TRUE(echoed) << ::testing::PrintToString(c.typed) << " typed, then came "
                      << ::testing::PrintToString(program.output().substr(before));
}

// A frame's ═ goes out as UTF-8 where the terminal (screen) takes no
// line-drawing set in UTF-8, and as KOI8-R's own byte there; typed letters
// come back in the set the name says, a modifier after it (@euro) or not.
const UnreachableCase kUnreachableCases[] = {
    {"Utf8", "en_US.UTF-8", "screen", "\xe2\x95\x90", "\xc3\xa9", "\xc3\xa9"},
    {"Latin1", "en_US.ISO-8859-1", "xterm-256color", "", "\xfc", "\xfc"},
    {"Latin9WithAModifier", "de_DE.iso885915@euro", "xterm-256color", "", "\xe9", "\xe9"},
    {"Koi8r", "ru_RU.KOI8-R", "xterm-256color", "\xa0", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Locales, UnreachableLocaleTest, ::testing::ValuesIn(kUnreachableCases),
                         [](const ::testing::TestParamInfo<UnreachableCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
