// The real program under valgrind's memcheck, on a pseudo-terminal the test
// plays: a scripted session through the menu, a command screen and its
// about screen, ended with q, without a memory error or a leak. It also
// shows the program starts where a tool keeps signals for itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UnderValgrindTest, AScriptedSessionHasNoMemoryErrors) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind not found";
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("kesmir-valgrind-" + std::to_string(getpid()));
  PtyProgram program;
  PtySetup setup;
  setup.answer_attributes = false;
  // The program ends by exit from deep inside its loop: what it still
  // holds then is reachable, not lost.
  setup.wrapper = {"valgrind",
                   "--error-exitcode=99",
                   "--leak-check=full",
                   "--errors-for-leak-kinds=definite,indirect",
                   "--track-origins=yes",
                   "--log-file=" + log.string()};
  ASSERT_TRUE(program.Start(setup));
  ASSERT_TRUE(program.ReadUntil(
      [&] { return program.output().find("\x1b[c") != std::string::npos; }, milliseconds(30000)))
      << ReadAll(log);
  program.Type("\x1b[?62;22c");
  const milliseconds slow(20000);
  ASSERT_TRUE(program.WaitForMenu(slow));
  for (const char* keys : {"\x1b[B\r", "typed\r", "\r"}) {  // command B, its line, its about
    program.Type(keys);
    ASSERT_TRUE(program.WaitForMenu(slow)) << "after " << ::testing::PrintToString(keys);
  }
  program.Type("q");
  const std::optional<int> status = program.Wait(slow);
  const std::string report = ReadAll(log);
  std::filesystem::remove(log);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status) << "\n"
                                                                         << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
  EXPECT_EQ(program.Modes(), program.modes_before());
  RecordProperty("valgrind", report.substr(report.find("HEAP SUMMARY")).substr(0, 400));
}

}  // namespace
}  // namespace kesmir::e2e
