// The leave bytes, made from what has gone out: the picture's part once a
// picture byte was written, each mode's undo once the bytes that set it
// were, latest first, a CAN first when a sequence may have been cut short,
// and never cut however long.
#include "hand_back.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace kesmir {
namespace {

using hand_back::Assemble;
using hand_back::kNever;
using hand_back::LeavePlan;
using hand_back::Undo;

// A session's stream: keypad mode set up to byte 10, the first picture
// from byte 20, the keyboard protocol pushed up to byte 300.
LeavePlan Session() {
  LeavePlan plan;
  plan.picture = "[picture]";
  plan.picture_from = 20;
  plan.undos = {Undo{10, "[rmkx]"}, Undo{300, "[pop]"}};
  return plan;
}

struct LeaveCase {
  const char* name;
  std::uint64_t taken;
  bool interrupted;
  const char* expected;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class LeaveBytesTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveBytesTest, HoldOnlyWhatWentOut) {
  const LeaveCase& c = GetParam();
  EXPECT_EQ(Assemble(Session(), c.taken, c.interrupted), c.expected);
}

const LeaveCase kLeaveCases[] = {
    {"nothing written", 0, false, ""},
    {"keypad mode half sent", 9, true, "\x18"},
    {"keypad mode sent", 10, false, "[rmkx]"},
    {"the first picture byte not yet", 20, false, "[rmkx]"},
    {"a picture byte sent", 21, false, "[picture][rmkx]"},
    {"the push queued, not written", 299, true, "\x18[picture][rmkx]"},
    {"the push written: popped first", 300, false, "[picture][pop][rmkx]"},
};

INSTANTIATE_TEST_SUITE_P(Streams, LeaveBytesTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& param_info) {
                           std::string name;
                           for (const char c : std::string(param_info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST(LeaveBytesTest, NoPictureNoPicturePart) {
  LeavePlan plan = Session();
  plan.picture_from = kNever;
  EXPECT_EQ(Assemble(plan, 1000, false), "[pop][rmkx]");
}

// A terminfo entry may give rmkx at any length: it goes whole.
TEST(LeaveBytesTest, LongUndoBytesAreNeverCut) {
  LeavePlan plan;
  const std::string rmkx(1600, 'k');
  plan.undos = {Undo{5, rmkx}};
  EXPECT_EQ(Assemble(plan, 5, true), "\x18" + rmkx);
  char small[8];
  EXPECT_EQ(Assemble(plan, 5, false, small, sizeof small), sizeof small)
      << "a buffer too small is filled, never overrun";
}

}  // namespace
}  // namespace kesmir
