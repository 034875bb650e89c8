/*
 * Text goes into a screen held in memory, each cell a character code and a colour attribute, and
 * reaches the backend only through Present. Present runs before the backend is asked for a key,
 * before a positive delay and before the program ends, so drawing code need not call it. ReadKey
 * hands out bytes: a key without a character comes as 0 and then its scan code, held in
 * pending_scan_ between the two calls. Text writes and key reads also check for a break, which
 * leaves through EndProgram instead of returning.
 */
#include "kesmir/console.h"

#include <algorithm>
#include <cstdlib>

namespace kesmir {

namespace {
// The longest line ReadLine echoes; further characters are not taken.
constexpr int kLineCapacity = 255;
}  // namespace

Console::Console(Backend& backend) : backend_(backend) { screen_.Fill(Cell{32, 7}); }

// The low four bits take the colour, bits 4 to 6 keep the background, and a value above 15 sets
// the top bit: attribute 0x17 with c = 0x8E becomes 0x9E.
void Console::SetTextColor(std::uint8_t c) {
  text_attr_ = static_cast<std::uint8_t>((text_attr_ & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

void Console::SetTextBackground(std::uint8_t c) {
  text_attr_ = static_cast<std::uint8_t>((text_attr_ & 0x8F) | ((c & 0x07) << 4));
}

void Console::MoveCursor(int column, int row) {
  // Only the low byte counts, so 257 means column 1; a position off the screen leaves the cursor
  // where it was.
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
  // The ranges overlap, which std::copy allows because the destination starts before the source.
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
      // Backspace only moves the cursor; erasing takes "\b \b", as the line readers write it.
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
      // The wrap comes at once, not with the next character, so filling the last cell of the
      // bottom row scrolls the screen.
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
  // Put, unlike WriteText, does not check for a break, so handling one cannot start handling
  // another.
  Put('^');
  Put('C');
  Put(control::kCarriageReturn);
  Put(control::kLineFeed);
  EndProgram(kExitBreak);
}

void Console::Present() { backend_.Present(screen_, cursor_); }

Key Console::KeyOf(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kBreak:
      // Neither ActOnBreak nor EndProgram comes back, so these cases do not run on into the next.
      ActOnBreak();
    case InputEvent::Kind::kEndOfInput:
      EndProgram(kExitInputClosed);
    case InputEvent::Kind::kKey:
      break;
  }
  return event.key;
}

std::uint8_t Console::ReadKey() {
  std::uint8_t result;
  if (pending_scan_) {
    result = *pending_scan_;
    pending_scan_.reset();
  } else {
    Present();
    const Key key = KeyOf(backend_.NextInput());
    result = key.code;
    if (result == 0) pending_scan_ = key.scan;
  }
  // A break pending by now wins over the key just taken, which is then not returned.
  CheckBreak();
  return result;
}

std::optional<Key> Console::TakePendingScan() {
  if (!pending_scan_) return std::nullopt;
  const Key key = Key::Extended(*pending_scan_);
  pending_scan_.reset();
  return key;
}

Key Console::ReadWholeKey() {
  // If a caller has read only the 0 of a key, its waiting scan code is returned here as the whole
  // key.
  if (const std::optional<Key> key = TakePendingScan()) {
    CheckBreak();
    return *key;
  }
  const std::uint8_t code = ReadKey();
  return code == keycode::kExtended ? Key::Extended(ReadKey()) : Key::Char(code);
}

std::optional<Key> Console::ReadKeyWithin(int ms) {
  std::optional<Key> key = TakePendingScan();
  if (!key) {
    Present();
    if (const std::optional<InputEvent> event = backend_.NextInputWithin(ms)) key = KeyOf(*event);
  }
  CheckBreak();
  return key;
}

// Clips at the screen's edges and leaves the cursor and current attribute alone: "ABCD" at column
// -1 shows C in column 1 and D in column 2. Control codes are stored as cells, not acted on.
void Console::WriteAt(int column, int row, const Text& text, Colours colours) {
  if (row >= 1 && row <= kRows) {
    const std::uint8_t attr = colours.Attr();
    for (std::size_t i = 0; i < text.size() && column <= kColumns; ++i, ++column) {
      if (column >= 1) screen_.at(column, row) = Cell{static_cast<std::uint8_t>(text[i]), attr};
    }
  }
  CheckBreak();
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

std::optional<Text> Console::ReadText(std::size_t max_length) {
  // The cursor stays left of column 80: a code echoed there would wrap it
  // to the next row, or scroll the screen from the last.
  const auto room = static_cast<std::size_t>(kColumns - cursor_.column);
  // From column 70 there is room for 10 characters, in columns 70 to 79.
  const std::size_t most = std::min({max_length, room, kTextCapacity});
  const bool was_visible = cursor_.visible;
  ShowCursor(true);
  Text text;
  std::optional<Text> result;
  for (bool reading = true; reading;) {
    const std::uint8_t code = ReadKey();
    if (code == keycode::kExtended) {
      // A key without a character counts only as Ctrl-Break.
      reading = ReadKey() != scan::kCtrlBreak;
    } else if (code == keycode::kEnter) {
      // Enter on an empty line gives an empty text, while Esc and Ctrl-Break give nullopt.
      result = text;
      reading = false;
    } else if (code == keycode::kEsc) {
      reading = false;
    } else if (code == keycode::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        WriteText(Text{"\b \b"});
      }
    } else if (code >= ' ' && text.size() < most) {
      text += static_cast<char>(code);
      WriteText(code);
    }
  }
  ShowCursor(was_visible);
  return result;
}

void Console::Delay(int ms) {
  if (ms <= 0) return;
  Present();
  backend_.Sleep(ms);
}

void Console::EndProgram(int status) {
  // Shows what was written since the last Present, such as the ^C of a break.
  Present();
  backend_.End(status);
  std::abort();  // a backend's End never returns
}

void Console::SetCursorShape(std::uint8_t start_line, std::uint8_t /*end_line*/) {
  // A terminal has one cursor shape of its own; only hiding carries over.
  cursor_.visible = (start_line & 0x20) == 0;
}

}  // namespace kesmir
