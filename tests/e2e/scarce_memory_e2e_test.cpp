// The program under an address-space limit (ulimit -v) around what it takes: it either runs
// as ever, or says in one line that it cannot start and ends with status 1, the terminal as
// it found it. Never an abort ("terminate called ..."), a crash inside a library, or a hang.
// Where the program does not even load (the dynamic loader's own line and status 127, the
// static C library's, or the kernel ending it half loaded), no code of ours has run: that
// is left to them. KESMIR_PROGRAM
// names another program to try so (.ci/static-build.sh gives the static one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace kesmir::e2e {
namespace {

PtySetup TheProgram() {
  PtySetup setup;
  if (const char* other = std::getenv("KESMIR_PROGRAM")) setup.program = other;
  return setup;
}

// Where the program's own line starts in what it wrote: a line that begins
// with "kesmir: " (the loader's begins with the program's path).
std::size_t OwnLine(const std::string& said) {
  if (said.starts_with("kesmir: ")) return 0;
  const std::size_t newline = said.rfind("\nkesmir: ");
  return newline == std::string::npos ? newline : newline + 1;
}

// The most address space the program took, in kB, through its first picture.
long PeakKb(const PtySetup& setup) {
  PtyProgram program;
  if (!program.Start(setup) || !program.WaitForMenu()) return 0;
  std::ifstream status("/proc/" + std::to_string(program.pid()) + "/status");
  long peak = 0;
  for (std::string field; status >> field;)
    if (field == "VmPeak:" && status >> peak) break;
  program.Type("q");
  program.Wait();
  return peak;
}

// Whether the program loads and runs its own code at all under the limit:
// --version, answered first thing, needs nothing more. Below that the
// dynamic loader says so in a line of its own (status 127), the static C
// library too, or the kernel ends the program half loaded.
bool LoadsUnder(const PtySetup& setup, long limit_kb) {
  const std::string program = setup.program.empty() ? KESMIR_BIN : setup.program;
  const CommandResult version = RunCommand("ulimit -v " + std::to_string(limit_kb) + "; exec " +
                                           Quote(program) + " --version 2>/dev/null");
  return version.status == 0 && version.output.starts_with("kesmir ");
}

TEST(ScarceMemoryTest, EitherRunsOrSaysSoInOneLine) {
  const PtySetup unlimited = TheProgram();
#if defined(__SANITIZE_ADDRESS__)
  // Built so, the program is too: AddressSanitizer reserves terabytes of
  // address space for its shadow, more than any limit near the program's.
  if (unlimited.program.empty()) GTEST_SKIP() << "the program is built with AddressSanitizer";
#endif
  const long peak = PeakKb(unlimited);
  ASSERT_GT(peak, 0) << "the program did not start without a limit";
  // From well below what the program takes to a little above it, every 40 kB: one program
  // each, all at once.
  struct Run {
    long limit_kb;
    PtyProgram program;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (long limit = peak - 1200; limit <= peak + 600; limit += 40) {
    auto run = std::make_unique<Run>();
    run->limit_kb = limit;
    PtySetup setup = unlimited;
    setup.address_space = static_cast<rlim_t>(limit) * 1024;
    ASSERT_TRUE(run->program.Start(setup));
    runs.push_back(std::move(run));
  }
  int ran = 0, refused = 0, not_loaded = 0;
  for (const auto& run : runs) {
    PtyProgram& program = run->program;
    SCOPED_TRACE("ulimit -v " + std::to_string(run->limit_kb) + " (" +
                 std::to_string(run->limit_kb - peak) + " kB from its peak)");
    ASSERT_TRUE(program.ReadUntil([&] { return !program.Running() || program.WaitingForKey(); }))
        << "neither running nor ended: " << program.output();
    if (program.Running()) {
      program.Type("q");
      EXPECT_TRUE(ExitsWith(program, 0)) << "ran, then did not quit";
      ++ran;
      continue;
    }
    const std::optional<int> status = program.Wait();
    program.ReadUntil({}, milliseconds(20));
    const std::string& said = program.output();
    const std::size_t line = OwnLine(said);
    if (line == std::string::npos && !LoadsUnder(unlimited, run->limit_kb)) {
      ++not_loaded;  // the loader's, the C library's or the kernel's failure: none of ours
      continue;
    }
    ++refused;
    EXPECT_TRUE(ExitedWith(status, 1)) << said;
    if (line == std::string::npos) {
      ADD_FAILURE() << "no line said why: " << said;
      continue;
    }
    EXPECT_EQ(OwnLine(said.substr(0, line)), std::string::npos) << "more than one line: " << said;
    EXPECT_EQ(std::count(said.begin() + static_cast<std::ptrdiff_t>(line), said.end(), '\n'), 1)
        << said;
    EXPECT_TRUE(said.ends_with("\n")) << said;
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_EQ(program.Modes(), program.modes_before());
  }
  RecordProperty("peak_kb", static_cast<int>(peak));
  RecordProperty("ran", ran);
  RecordProperty("refused", refused);
  RecordProperty("not_loaded", not_loaded);
  EXPECT_GT(ran, 0) << "the limits reached none that the program runs in";
  EXPECT_GT(refused, 0) << "the limits reached none that the program is refused in";
}

}  // namespace
}  // namespace kesmir::e2e
