// Fuzzes the console model and the screen toolkit: a script of keys, then a
// random sequence of calls with any arguments (16-bit coordinates and counts,
// negative and huge ones included), each checked against what the routine
// promises: the cursor stays on the screen, texts hold at most 255 codes,
// colours and cursor are left as documented. The end of the program (the
// script running out, Ctrl-Break, EndProgram) ends an input normally.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "kesmir/toolkit.h"

namespace {

using namespace kesmir;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "console_toolkit_fuzz: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// The toolkit caps a run of one code at a few thousand writes, but BlockFill
// repeats a run for every row and DoubleFrame writes every row of a frame up
// to 65,535 rows high, so a few such calls take a second. Each input may make
// this many console writes (about 15 ms under the sanitizers), then it ends
// as if the program had ended: far more than any frame or fill on the screen
// needs, and enough for rows that wrap round the screen many times.
constexpr long kWriteBudget = 20'000;

struct OutOfBudget {};

// The scripted backend, counting the console's writes: the console asks for
// Ctrl-Break after every write and every key read. The scripted backend
// looks through its whole script for that; keys only ever leave the script
// from the front, so the answer is known from the script as built, at once.
// Every 64th answer is checked against the scripted backend's own.
class BudgetBackend : public ScriptedBackend {
 public:
  void Break(std::int64_t at_ms) {
    ScriptedBackend::Break(at_ms);
    at_ms_.push_back(at_ms);
    is_break_.push_back(true);
  }
  void Extended(std::uint8_t scan, std::int64_t at_ms) {
    ScriptedBackend::Extended(scan, at_ms);
    at_ms_.push_back(at_ms);
    is_break_.push_back(false);
  }
  void Char(std::uint8_t code, std::int64_t at_ms) {
    ScriptedBackend::Char(code, at_ms);
    at_ms_.push_back(at_ms);
    is_break_.push_back(false);
  }
  // After the last key: where the first break at or after each entry stands.
  void Seal() {
    next_break_.assign(at_ms_.size() + 1, at_ms_.size());
    for (std::size_t i = at_ms_.size(); i-- > 0;) {
      next_break_[i] = is_break_[i] ? i : next_break_[i + 1];
    }
  }

  bool BreakPending() override {
    if (++asked_ > kWriteBudget) throw OutOfBudget{};
    const std::size_t first = next_break_[at_ms_.size() - keys_left()];
    // Keys are typed in order: the first break left is the earliest.
    const bool pending = first < at_ms_.size() && at_ms_[first] <= now_ms();
    if (asked_ % 64 == 0) Check(pending == ScriptedBackend::BreakPending(), "BreakPending");
    return pending;
  }

 private:
  std::vector<std::int64_t> at_ms_;
  std::vector<bool> is_break_;
  std::vector<std::size_t> next_break_;
  long asked_ = 0;
};

class Driver {
 public:
  explicit Driver(FuzzedDataProvider& in) : in_(in), console_(backend_), toolkit_(console_) {
    backend_.RecordFrames(false);
  }

  void Run() {
    Script();
    try {
      for (int call = 0; call < 400 && in_.remaining_bytes() > 0; ++call) {
        One();
        Invariants();
      }
    } catch (const ProgramEnded& end) {
      Invariants();
      Check(end.status == kExitInputClosed || end.status == kExitBreak || end.status == ended_with_,
            "unexpected exit status");
    } catch (const OutOfBudget&) {
      Invariants();
    }
  }

 private:
  std::int16_t I16() { return in_.ConsumeIntegral<std::int16_t>(); }
  // Mostly near the screen, sometimes anywhere in the 16-bit range.
  std::int16_t Coordinate() {
    return in_.ConsumeBool() ? static_cast<std::int16_t>(in_.ConsumeIntegralInRange(-3, 84))
                             : I16();
  }
  std::uint8_t U8() { return in_.ConsumeIntegral<std::uint8_t>(); }

  Text AnyText() {
    const auto n = in_.ConsumeIntegralInRange<std::size_t>(0, kTextCapacity);
    Text t = in_.ConsumeBytesAsString(n);
    return t;
  }

  void Script() {
    const int keys = in_.ConsumeIntegralInRange(0, 40);
    std::int64_t at = 0;
    for (int i = 0; i < keys; ++i) {
      at += in_.ConsumeIntegralInRange(0, 300);
      switch (in_.ConsumeIntegralInRange(0, 15)) {
        case 0:
          backend_.Break(at);
          break;
        case 1:
        case 2:
        case 3:
          backend_.Extended(U8(), at);
          break;
        case 4:
          backend_.Char(13, at);
          break;
        case 5:
          backend_.Char(8, at);
          break;
        default:
          backend_.Char(U8(), at);
          break;
      }
    }
    backend_.Seal();
  }

  void Invariants() const {
    const int c = console_.CursorColumn();
    const int r = console_.CursorRow();
    Check(c >= 1 && c <= kColumns && r >= 1 && r <= kRows, "cursor off the screen");
    Check(console_.cursor().column == c && console_.cursor().row == r, "cursor state disagrees");
  }

  // One call, picked by the input, and the checks of what it promises.
  void One() {
    before_ = {console_.TextAttr(), console_.CursorColumn(), console_.CursorRow()};
    static constexpr std::array<void (Driver::*)(), 25> kCalls = {
        &Driver::SetTextColor,
        &Driver::SetTextBackground,
        &Driver::MoveCursor,
        &Driver::ClearScreen,
        &Driver::WriteAnyText,
        &Driver::WriteAnyText,
        &Driver::WriteOneCode,
        &Driver::ReadKey,
        &Driver::ReadLine,
        &Driver::Delay,
        &Driver::EndProgram,
        &Driver::SetColors,
        &Driver::SaveScreen,
        &Driver::RestoreScreen,
        &Driver::SetCursorLines,
        &Driver::ParkCursor,
        &Driver::FillBackdrop,
        &Driver::DoubleFrame,
        &Driver::RuleFrame,
        &Driver::BlockFill,
        &Driver::PadRight,
        &Driver::CenterText,
        &Driver::BlankRun,
        &Driver::HorizontalEdge,
        &Driver::ScreenCellsRoundTrip,
    };
    const int pick = in_.ConsumeIntegralInRange(0, static_cast<int>(kCalls.size()) - 1);
    (this->*kCalls[static_cast<std::size_t>(pick)])();
  }

  // What a call leaves as it was.
  void CursorKept() const {
    Check(console_.CursorColumn() == before_.column && console_.CursorRow() == before_.row,
          "cursor moved");
  }
  void AttrKept() const { Check(console_.TextAttr() == before_.attr, "colours changed"); }
  void AtParkingPlace(const char* what) const {
    Check(console_.CursorColumn() == toolkit_.park_column() &&
              console_.CursorRow() == toolkit_.park_row(),
          what);
  }

  // ---------------------------------------------------------- the console

  void SetTextColor() {
    const std::uint8_t c = U8();
    console_.SetTextColor(c);
    const auto want =
        static_cast<std::uint8_t>((before_.attr & 0x70) | (c & 15) | (c > 15 ? 0x80 : 0));
    Check(console_.TextAttr() == want, "SetTextColor");
  }

  void SetTextBackground() {
    const std::uint8_t c = U8();
    console_.SetTextBackground(c);
    Check(console_.TextAttr() == ((before_.attr & 0x8F) | ((c & 7) << 4)), "SetTextBackground");
  }

  void MoveCursor() {
    const int c = I16(), r = I16();
    console_.MoveCursor(c, r);
    const int cc = c & 0xFF, rr = r & 0xFF;
    if (cc >= 1 && cc <= kColumns && rr >= 1 && rr <= kRows) {
      Check(console_.CursorColumn() == cc && console_.CursorRow() == rr, "MoveCursor");
    } else {
      CursorKept();
    }
  }

  void ClearScreen() {
    console_.ClearScreen();
    Check(console_.CursorColumn() == 1 && console_.CursorRow() == 1, "ClearScreen cursor");
    for (const Cell& cell : console_.screen().cells) {
      Check(cell.code == 32 && cell.attr == before_.attr, "ClearScreen cells");
    }
  }

  void WriteAnyText() {
    console_.WriteText(AnyText());
    AttrKept();
  }

  void WriteOneCode() { console_.WriteText(U8()); }

  void ReadKey() {
    const std::uint8_t code = console_.ReadKey();
    if (code == 0) console_.ReadKey();
  }

  void ReadLine() { console_.ReadLine(); }

  void Delay() {
    const std::int16_t ms = I16();
    const std::int64_t before = backend_.now_ms();
    console_.Delay(ms);
    Check(backend_.now_ms() == before + std::max<int>(ms, 0), "Delay");
  }

  void EndProgram() {
    if (in_.ConsumeIntegralInRange(0, 15) == 0) {
      ended_with_ = U8();
      console_.EndProgram(ended_with_);
    }
  }

  // ------------------------------------------------------------ the toolkit

  void SetColors() {
    const std::uint8_t b = U8(), f = U8();
    toolkit_.SetColors(b, f);
    Check(console_.TextAttr() == 16 * (b % 8) + (f % 16) + (f > 15 ? 128 : 0), "SetColors");
    CursorKept();
  }

  void SaveScreen() {
    toolkit_.SaveScreen();
    saved_cells_ = console_.ScreenCells();
    saved_column_ = before_.column;
    saved_row_ = before_.row;
    CursorKept();
    AttrKept();
  }

  void RestoreScreen() {
    toolkit_.RestoreScreen();
    Check(console_.ScreenCells() == saved_cells_, "RestoreScreen cells");
    if (saved_column_ != 0) {
      Check(console_.CursorColumn() == saved_column_ && console_.CursorRow() == saved_row_,
            "RestoreScreen cursor");
    } else {
      CursorKept();  // nothing saved yet: (0, 0) is no position
    }
    AttrKept();
  }

  void SetCursorLines() {
    const std::int16_t first = I16(), last = in_.ConsumeBool() ? first : I16();
    toolkit_.SetCursorLines(first, last);
    const bool hidden = (first == 0 && last == 0) || (first & 0x20) != 0;
    Check(console_.cursor().visible == !hidden, "SetCursorLines");
    CursorKept();
    AttrKept();
  }

  void ParkCursor() {
    toolkit_.ParkCursor();
    AtParkingPlace("ParkCursor");
    AttrKept();
  }

  void FillBackdrop() {
    toolkit_.FillBackdrop();
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell cell = console_.screen().at(c, r);
        Check(cell.code == (r < kRows ? 177 : 32) && cell.attr == before_.attr,
              "FillBackdrop cells");
      }
    }
    Check(console_.CursorColumn() == 1 && console_.CursorRow() == kRows, "FillBackdrop cursor");
  }

  void DoubleFrame() {
    const std::int16_t l = Coordinate(), t = Coordinate(), r = Coordinate(), b = Coordinate();
    const std::uint8_t shadow = U8(), dividers = U8();
    toolkit_.DoubleFrame(l, t, r, b, shadow, dividers);
    AtParkingPlace("DoubleFrame cursor");
    AttrKept();
  }

  void RuleFrame() {
    const std::int16_t l = Coordinate(), t = Coordinate(), e = Coordinate(), h = Coordinate();
    const std::uint8_t shadow = U8();
    toolkit_.RuleFrame(l, t, e, h, shadow);
    Check(console_.TextAttr() == (shadow ? 16 : 113), "RuleFrame colours");
  }

  void BlockFill() {
    const std::int16_t l = Coordinate(), t = Coordinate(), pairs = Coordinate();
    const std::int16_t rows = Coordinate();
    const std::uint8_t code = U8();
    toolkit_.BlockFill(l, t, pairs, rows, code);
    AttrKept();
  }

  // ---------------------------------------------------------------- texts

  // Writes a made text now and then, so that texts of every length reach the
  // screen too.
  void MaybeWrite(const Text& text) {
    if (in_.ConsumeBool()) console_.WriteText(text);
  }

  void PadRight() {
    const Text text = AnyText();
    const std::uint8_t width = U8();
    const Text out = kesmir::PadRight(text, width);
    Check(out.size() == std::max<std::size_t>(text.size(), width), "PadRight length");
    Check(out.compare(0, text.size(), text) == 0, "PadRight text");
    Check(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(text.size()), out.end(),
                      [](char ch) { return ch == ' '; }),
          "PadRight blanks");
    MaybeWrite(out);
  }

  void CenterText() {
    const Text text = AnyText();
    const std::uint8_t width = U8();
    const Text out = kesmir::CenterText(text, width);
    Check(out.size() == std::max<std::size_t>(text.size(), width), "CenterText length");
    const std::size_t front = text.size() < width ? (width - text.size()) / 2 : 0;
    Check(out.compare(front, text.size(), text) == 0, "CenterText text");
    MaybeWrite(out);
  }

  void BlankRun() {
    const std::int16_t count = I16();
    const Text out = kesmir::BlankRun(count);
    Check(out.size() == static_cast<std::size_t>(std::clamp<int>(count, 1, 255)),
          "BlankRun length");
    Check(std::all_of(out.begin(), out.end(), [](char ch) { return ch == 0; }), "BlankRun codes");
    MaybeWrite(out);
  }

  void HorizontalEdge() {
    const std::int16_t count = I16();
    const std::uint8_t code = U8();
    const Text out = kesmir::HorizontalEdge(count, code);
    Check(out.size() == static_cast<std::size_t>(std::clamp<int>(count, 0, 255)),
          "HorizontalEdge length");
    Check(std::all_of(out.begin(), out.end(),
                      [code](char ch) { return static_cast<std::uint8_t>(ch) == code; }),
          "HorizontalEdge codes");
    MaybeWrite(out);
  }

  // The screen as bytes, written back: nothing changes.
  void ScreenCellsRoundTrip() {
    const auto bytes = console_.ScreenCells();
    console_.SetScreenCells(bytes);
    Check(console_.ScreenCells() == bytes, "ScreenCells round trip");
  }

  // What the console held before the call.
  struct Before {
    std::uint8_t attr = 7;
    int column = 1, row = 1;
  };

  FuzzedDataProvider& in_;
  BudgetBackend backend_;
  Console console_;
  Toolkit toolkit_;
  std::array<std::uint8_t, kScreenBytes> saved_cells_{};
  int saved_column_ = 0;
  int saved_row_ = 0;
  int ended_with_ = -1;
  Before before_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Driver(in).Run();
  return 0;
}
