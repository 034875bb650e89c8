#include "kesmir/console.h"

#include <algorithm>
#include <cstdlib>

namespace kesmir {

namespace {
// The longest line ReadLine echoes; further characters are not taken.
constexpr int kLineCapacity = 255;
}  // namespace

Console::Console(Backend& backend) : backend_(backend) { screen_.Fill(Cell{32, 7}); }

void Console::SetTextColor(std::uint8_t c) {
  text_attr_ = static_cast<std::uint8_t>((text_attr_ & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

void Console::SetTextBackground(std::uint8_t c) {
  text_attr_ = static_cast<std::uint8_t>((text_attr_ & 0x8F) | ((c & 0x07) << 4));
}

void Console::MoveCursor(int column, int row) {
  const int c = column & 0xFF;
  const int r = row & 0xFF;
  if (c < 1 || c > kColumns || r < 1 || r > kRows) return;
  cursor_.column = c;
  cursor_.row = r;
}

void Console::ClearScreen() {
  screen_.Fill(Cell{32, text_attr_});
  cursor_.column = 1;
  cursor_.row = 1;
}

void Console::Scroll() {
  std::copy(screen_.cells.begin() + kColumns, screen_.cells.end(), screen_.cells.begin());
  std::fill(screen_.cells.end() - kColumns, screen_.cells.end(), Cell{32, text_attr_});
}

void Console::LineFeed() {
  if (cursor_.row == kRows) {
    Scroll();
  } else {
    ++cursor_.row;
  }
}

void Console::Put(std::uint8_t code) {
  switch (code) {
    case control::kBell:
      backend_.Bell();
      return;
    case control::kBackspace:
      if (cursor_.column > 1) --cursor_.column;
      return;
    case control::kCarriageReturn:
      cursor_.column = 1;
      return;
    case control::kLineFeed:
      LineFeed();
      return;
    default:
      screen_.at(cursor_.column, cursor_.row) = Cell{code, text_attr_};
      if (cursor_.column == kColumns) {
        cursor_.column = 1;
        LineFeed();
      } else {
        ++cursor_.column;
      }
  }
}

void Console::WriteText(const Text& text) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
  CheckBreak();
}

void Console::WriteText(std::uint8_t code) {
  Put(code);
  CheckBreak();
}

void Console::CheckBreak() {
  if (backend_.BreakPending()) ActOnBreak();
}

void Console::ActOnBreak() {
  backend_.TakeBreak();
  pending_scan_.reset();
  Put('^');
  Put('C');
  Put(control::kCarriageReturn);
  Put(control::kLineFeed);
  EndProgram(kExitBreak);
}

void Console::Present() { backend_.Present(screen_, cursor_); }

std::uint8_t Console::ReadKey() {
  std::uint8_t result;
  if (pending_scan_) {
    result = *pending_scan_;
    pending_scan_.reset();
  } else {
    Present();
    const InputEvent event = backend_.NextInput();
    switch (event.kind) {
      case InputEvent::Kind::kBreak:
        ActOnBreak();
      case InputEvent::Kind::kEndOfInput:
        EndProgram(kExitInputClosed);
      case InputEvent::Kind::kKey:
        break;
    }
    result = event.key.code;
    if (result == 0) pending_scan_ = event.key.scan;
  }
  CheckBreak();
  return result;
}

void Console::ReadLine() {
  int length = 0;
  for (;;) {
    const std::uint8_t code = ReadKey();
    if (code == 0) {
      ReadKey();  // the scan code of a key without a character: ignored
    } else if (code == 13) {
      WriteText(Text{"\r\n"});
      return;
    } else if (code == 8) {
      if (length > 0) {
        --length;
        WriteText(Text{"\b \b"});
      }
    } else if (code >= 32 && length < kLineCapacity) {
      ++length;
      WriteText(code);
    }
  }
}

void Console::Delay(int ms) {
  if (ms <= 0) return;
  Present();
  backend_.Sleep(ms);
}

void Console::EndProgram(int status) {
  Present();
  backend_.End(status);
  std::abort();  // a backend's End never returns
}

void Console::SetCursorShape(std::uint8_t start_line, std::uint8_t /*end_line*/) {
  // A terminal has one cursor shape of its own; only hiding carries over.
  cursor_.visible = (start_line & 0x20) == 0;
}

}  // namespace kesmir
