// The real program under valgrind's memcheck, on a pseudo-terminal the test
// plays: a scripted session through the menu, a command screen and its
// about screen, ended with q, without a memory error or a leak. It also
// shows the program starts where a tool keeps signals for itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "processes.h"
#include "pty_harness.h"
#include "scratch_dir.h"

namespace kesmir::e2e {
namespace {

TEST(UnderValgrindTest, AScriptedSessionHasNoMemoryErrors) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind not found";
  const testing::ScratchDir scratch("valgrind");
  ASSERT_FALSE(scratch.path().empty()) << "cannot make a scratch folder";
  const std::filesystem::path log = scratch.path() / "memcheck.log";
  PtyProgram program;
  PtySetup setup;
  // The program ends by exit from deep inside its loop: what it still
  // holds then is reachable, not lost.
  setup.wrapper = {"valgrind",
                   "--error-exitcode=99",
                   "--leak-check=full",
                   "--errors-for-leak-kinds=definite,indirect",
                   "--track-origins=yes",
                   "--log-file=" + log.string()};
  ASSERT_TRUE(program.Start(setup));
  // The played terminal answers the attributes once asked.
  ASSERT_TRUE(Asked(program, milliseconds(30000))) << ReadFile(log);
  const milliseconds slow(20000);
  ASSERT_TRUE(program.WaitForMenu(slow));
  for (const char* keys : {"\x1b[B\r", "typed\r", "\r"}) {  // command B, its line, its about
    program.Type(keys);
    ASSERT_TRUE(program.WaitForMenu(slow)) << "after " << ::testing::PrintToString(keys);
  }
  program.Type("q");
  const std::optional<int> status = program.Wait(slow);
  const std::string report = ReadFile(log);
  EXPECT_TRUE(ExitedWith(status, 0)) << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
  EXPECT_EQ(program.Modes(), program.modes_before());
  RecordProperty("valgrind", report.substr(report.find("HEAP SUMMARY")).substr(0, 400));
}

}  // namespace
}  // namespace kesmir::e2e
