// The emulator over libvterm, or, built without it, an emulator that shows
// nothing.
#include "terminal_emulator.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kesmir/cp437.h"
#include "palette.h"
#include "visible.h"

#if defined(KESMIR_HAVE_VTERM)
#include <vterm.h>
#endif

namespace kesmir::testing {

namespace {

// Spells out repeats (CSI n b) as the glyph they repeat, n times; passes
// every other byte through as it came. A sequence split between two feeds
// is held until it is whole.
class RepeatSpeller {
 public:
  // Each byte goes to Text or InEscape according to whether pending_ is empty. Both pending_ and
  // last_glyph_ outlive the call, so one speller has to see the whole stream in order: ESC [ 5 at
  // the end of one feed and b at the start of the next still make one repeat.
  std::string Spell(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
      if (pending_.empty()) {
        Text(ch, out);
      } else {
        InEscape(ch, out);
      }
    }
    return out;
  }

 private:
  // Control bytes are passed on without touching last_glyph_, so a repeat after a line feed still
  // repeats the glyph before it.
  void Text(char ch, std::string& out) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0x1B) {
      pending_ = ch;
      return;
    }
    out += ch;
    // A glyph is gathered bytewise: for C3 A9, C3 replaces last_glyph_ and A9 is appended, so a
    // repeat writes both bytes and never half a character.
    if (byte >= 0x80 && byte < 0xC0) {
      last_glyph_ += ch;  // a continuation of the glyph just begun
    } else if (byte >= 0x20 && byte != 0x7F) {
      last_glyph_.assign(1, ch);
    }
  }

  void InEscape(char ch, std::string& out) {
    const auto byte = static_cast<unsigned char>(ch);
    pending_ += ch;
    // Only CSI sequences are held to their end; ESC with any other second byte is released as soon
    // as the pair is complete.
    if (pending_.size() == 2 && byte != '[') {
      out += pending_;
      pending_.clear();
    } else if (pending_.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
      // Leaves out ESC, '[' and the final byte: ESC [ 1 2 b has five bytes, so two are taken from
      // offset 2, giving "12".
      const std::string_view params = std::string_view(pending_).substr(2, pending_.size() - 3);
      // Anything but plain digits, such as a ';' or a private marker, means this is not a simple
      // repeat, and the sequence goes out unchanged.
      if (byte == 'b' && params.find_first_not_of("0123456789") == std::string_view::npos) {
        const int count = params.empty() ? 1 : std::stoi(std::string(params));
        // Before any glyph has been printed last_glyph_ is empty, and the repeat vanishes from the
        // output.
        for (int i = 0; i < count; ++i) out += last_glyph_;
      } else {
        out += pending_;
      }
      pending_.clear();
    }
  }

  std::string pending_;     // an escape sequence not yet complete
  std::string last_glyph_;  // the UTF-8 bytes of the last glyph printed
};

// The PC colour (0-15) nearest to what the emulator shows; the terminal's
// default colour counts as `default_colour`.
int PcColour(const EmulatorColour& colour, int default_colour) {
  if (colour.is_default()) return default_colour;
  // The first 16 entries are matched by number, whatever RGB the emulator's palette gives them;
  // higher entries and direct colours are matched by their RGB value.
  if (colour.kind == EmulatorColour::Kind::kIndexed && colour.index < 16)
    return PcOfAnsi(colour.index);
  return NearestPc(colour.rgb);
}

}  // namespace

#if defined(KESMIR_HAVE_VTERM)

// Owns the libvterm instance and collects what its callbacks report between calls. Emulator reads
// and empties these public fields directly.
class Emulator::Engine {
 public:
  // libvterm takes rows before columns, the reverse of the order used here.
  Engine(int columns, int rows, bool utf8) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table, so it must outlive every engine. One table serves
    // them all because the lambdas capture nothing and find their engine through `user`.
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = [](VTermProp prop, VTermValue* value, void* user) -> int {
        if (prop == VTERM_PROP_CURSORVISIBLE)
          static_cast<Engine*>(user)->cursor_visible = value->boolean != 0;
        return 1;
      };
      c.bell = [](void* user) -> int {
        ++static_cast<Engine*>(user)->bells;
        return 1;
      };
      // The rectangle counts from 0 and excludes its end: rows 0 to 1 and columns 2 to 4 give (3,
      // 1) and (4, 1). Cells are appended without a check for duplicates.
      c.damage = [](VTermRect rect, void* user) -> int {
        auto& engine = *static_cast<Engine*>(user);
        for (int row = rect.start_row; row < rect.end_row; ++row)
          for (int column = rect.start_col; column < rect.end_col; ++column)
            engine.changed.emplace_back(column + 1, row + 1);
        return 1;
      };
      return c;
    }();
    // Installed before the reset so that whatever the reset reports is recorded too.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
    // What the emulator answers (cursor reports, device attributes) is kept.
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, std::size_t size, void* user) {
          static_cast<Engine*>(user)->output.append(bytes, size);
        },
        this);
  }
  // The screen belongs to the VTerm and is freed with it.
  ~Engine() { vterm_free(vt_); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    vterm_input_write(vt_, bytes.data(), bytes.size());
    // Hands over any damage libvterm still holds back, so `changed` is complete when Write
    // returns.
    vterm_screen_flush_damage(screen_);
  }

  void Resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

  EmulatorCell CellAt(int column, int row) const {
    VTermScreenCell got;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &got);
    EmulatorCell cell;
    // An empty cell holds 0 and is given as a blank; of a glyph with combining marks only the
    // first code point is kept.
    cell.glyph = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
    cell.fg = Colour(got.fg);
    cell.bg = Colour(got.bg);
    cell.bold = got.attrs.bold != 0;
    cell.blink = got.attrs.blink != 0;
    cell.reverse = got.attrs.reverse != 0;
    cell.underline = got.attrs.underline != 0;
    cell.italic = got.attrs.italic != 0;
    return cell;
  }

  // Columns and rows from 1.
  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
  }

  bool cursor_visible = true;
  int bells = 0;
  std::string output;
  std::optional<RepeatSpeller> speller;
  std::vector<std::pair<int, int>> changed;

 private:
  // Takes the colour by value because the conversion to RGB below overwrites it in place.
  EmulatorColour Colour(VTermColor colour) const {
    EmulatorColour out;
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return out;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
      // The index must be read before the conversion, which replaces it with RGB.
      out.kind = EmulatorColour::Kind::kIndexed;
      out.index = colour.indexed.idx;
    } else {
      out.kind = EmulatorColour::Kind::kRgb;
    }
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    out.rgb = {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    return out;
  }

  VTerm* vt_;
  VTermScreen* screen_;
};

#else  // no libvterm: nothing is shown, and the tests that look are skipped

// Offers the same members as the libvterm engine, so the Emulator methods below compile unchanged;
// every cell is a default blank and the cursor stays at (1, 1).
class Emulator::Engine {
 public:
  Engine(int /*columns*/, int /*rows*/, bool /*utf8*/) {}
  void Write(std::string_view /*bytes*/) {}
  void Resize(int /*columns*/, int /*rows*/) {}
  EmulatorCell CellAt(int /*column*/, int /*row*/) const { return {}; }
  std::pair<int, int> Cursor() const { return {1, 1}; }

  bool cursor_visible = true;
  int bells = 0;
  std::string output;
  std::optional<RepeatSpeller> speller;
  std::vector<std::pair<int, int>> changed;
};

#endif

Emulator::Emulator(int columns, int rows, bool utf8)
    : engine_(std::make_unique<Engine>(columns, rows, utf8)), columns_(columns), rows_(rows) {}

// Defined here because the unique_ptr can only destroy Engine where its type is complete.
Emulator::~Emulator() = default;

void Emulator::Feed(std::string_view bytes) {
  if (engine_->speller) {
    engine_->Write(engine_->speller->Spell(bytes));
  } else {
    engine_->Write(bytes);
  }
}

void Emulator::SpellOutRepeats(bool on) {
  // Switching on twice keeps the existing speller, with its held bytes and last glyph.
  if (on && !engine_->speller) engine_->speller.emplace();
  if (!on) engine_->speller.reset();
}

void Emulator::Resize(int columns, int rows) {
  // Kept in step with the engine because RowText takes its width from columns_.
  columns_ = columns;
  rows_ = rows;
  engine_->Resize(columns, rows);
}

EmulatorCell Emulator::CellAt(int column, int row) const { return engine_->CellAt(column, row); }

std::string Emulator::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) AppendUtf8(text, GlyphAt(column, row));
  return text;
}

int Emulator::CursorColumn() const { return engine_->Cursor().first; }
int Emulator::CursorRow() const { return engine_->Cursor().second; }
bool Emulator::cursor_visible() const { return engine_->cursor_visible; }
int Emulator::bells() const { return engine_->bells; }

std::string Emulator::TakeOutput() { return std::exchange(engine_->output, std::string()); }

std::vector<std::pair<int, int>> Emulator::TakeChanged() {
  return std::exchange(engine_->changed, {});
}

// The qualifier is needed: a bare Visible would name this member and call itself.
std::string Emulator::Visible(std::string_view bytes) { return testing::Visible(bytes); }

bool LooksLike(const Emulator& emulator, const Screen& screen, std::string* why) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell want = screen.at(column, row);
      const EmulatorCell got = emulator.CellAt(column, row);
      const char32_t glyph = IsBlankCode(want.code) ? U' ' : kCp437ToUnicode[want.code];
      const char32_t shown = got.glyph == 0xA0 ? U' ' : got.glyph;
      // Reverse video swaps the colours, and each default keeps its own meaning: a reversed cell
      // in default colours counts as black on light grey.
      const int bg = got.reverse ? PcColour(got.fg, kLightGrey) : PcColour(got.bg, kBlack);
      const int fg = got.reverse ? PcColour(got.bg, kBlack) : PcColour(got.fg, kLightGrey);
      // A full block may arrive as a blank painted in the block's colour. For white (15) on blue
      // (1), a blank with background 15 passes; a block shown as a glyph takes the ordinary
      // comparison.
      const bool solid = want.code == 219 && !Blinks(want.attr) && shown == U' ';
      bool same =
          solid ? bg == Foreground(want.attr) && !got.blink
                : shown == glyph && bg == Background(want.attr) && got.blink == Blinks(want.attr);
      // The foreground counts only where a glyph shows it; for a blank or a painted block any
      // value passes.
      if (!solid && glyph != U' ') same = same && fg == Foreground(want.attr);
      if (same) continue;
      if (why) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "cell (%d, %d): want U+%04X fg %d bg %d blink %d, shows U+%04X fg %d bg "
                      "%d blink %d",
                      column, row, static_cast<unsigned>(glyph), Foreground(want.attr),
                      Background(want.attr), Blinks(want.attr), static_cast<unsigned>(shown), fg,
                      bg, static_cast<int>(got.blink));
        *why = text;
      }
      return false;
    }
  }
  return true;
}

}  // namespace kesmir::testing
