// The address book on the scripted backend, key by key and cell by cell:
// how a program built on kesmir tests its own screens without a terminal.
#include "address_book.h"

#include <gtest/gtest.h>
#include <kesmir/scripted_backend.h>

#include "shows.h"

namespace {

using examples::InColours;
using examples::Shows;
using kesmir::Text;

// Types a whole key script into the scripted backend, runs the address book to its end, then looks
// at the recorded screens and the returned names. The script has to be complete, quitting key
// included, before the run, which returns only when the menu ends. Keys count from 0, and what a
// key did shows in the frame of the key after it. Shows takes a column and then a row, InColours a
// row and then its columns.
const std::vector<Text> kGiven = address_book::SampleNames();

// The picture each key was read on: the backend records one before every
// key the program waits for.
class AddressBookTest : public ::testing::Test {
 protected:
  std::vector<Text> RunWith(std::vector<Text> names = kGiven) {
    kesmir::Console console(backend);
    return address_book::Run(console, std::move(names));
  }
  const kesmir::Screen& Before(std::size_t key) const { return backend.frames().at(key).screen; }

  kesmir::ScriptedBackend backend;
};

TEST_F(AddressBookTest, TheMenuStandsFramedWithTheBarOnItsFirstItem) {
  backend.Type("q");
  EXPECT_EQ(RunWith(), kGiven);
  // The title has 31 glyphs, so centring it in 80 columns leaves (80 - 31) / 2 = 24 blanks in
  // front.
  EXPECT_TRUE(Shows(Before(0), 25, 1, {"Address book · a kesmir example"}));
  EXPECT_TRUE(Shows(Before(0), 4, 3,
                    {"╔═════ Menu ═════╗", "║ Add a name     ║", "║ List the names ║",
                     "║ Quit           ║", "╚════════════════╝"}));
  EXPECT_TRUE(InColours(Before(0), 4, 5, 20, 0x0F)) << "the bar: white on black";
  EXPECT_TRUE(InColours(Before(0), 5, 6, 6, 0x74)) << "L, red on light grey";
  EXPECT_TRUE(InColours(Before(0), 5, 7, 20, 0x70));
  EXPECT_TRUE(InColours(Before(0), 8, 6, 22, 0x08)) << "the shadow";
}

TEST_F(AddressBookTest, ANameReadInItsWindowIsListedAfterTheOthers) {
  backend.Type("a").Type("Bo").Char(kesmir::keycode::kEnter);  // keys 0-3
  backend.Type("l").Type(" ").Type("q");                       // keys 4-6
  const std::vector<Text> names = RunWith();
  // Key 3 is Enter, so this picture has both letters typed and the window still open.
  EXPECT_TRUE(Shows(Before(3), 18, 11,
                    {"╔═════════════════ New name ═════════════════╗",
                     "║ Name: Bo                                   ║",
                     "║ Enter keeps it, Esc drops it               ║",
                     "╚════════════════════════════════════════════╝"}));
  EXPECT_TRUE(InColours(Before(3), 12, 26, 55, 0x0E)) << "the field, yellow on black";
  EXPECT_TRUE(InColours(Before(3), 15, 20, 65, 0x08)) << "the shadow";
  EXPECT_TRUE(Shows(Before(5), 18, 6,
                    {"╔═════════════════ 3 names ══════════════════╗",
                     "║ ► Zoë Ångström                             ║",
                     "║ ► Jürgen Müller                            ║",
                     "║ ► Bo                                       ║"}));
  EXPECT_EQ(Before(4), Before(0)) << "the menu comes back as it was";
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names.back(), "Bo");
}

TEST_F(AddressBookTest, EscDropsTheNameAndAnEmptyOneIsNotKept) {
  backend.Type("a").Type("X").Char(kesmir::keycode::kEsc);
  backend.Type("a").Char(kesmir::keycode::kEnter).Type("q");
  EXPECT_EQ(RunWith(), kGiven);
  // Esc is key 2, so frame 3 is the first one after the window has closed.
  EXPECT_EQ(Before(3), Before(0));
}

TEST_F(AddressBookTest, TheListShowsTheLatestTenOfMore) {
  std::vector<Text> twelve;
  for (char c = 'a'; c < 'a' + 12; ++c) twelve.push_back(Text("name ") + c);
  backend.Type("L").Type(" ").Type("Q");
  EXPECT_EQ(RunWith(twelve).size(), 12u);
  // Names a and b are left out: c is on row 7 and l on row 16, while the title still counts all
  // 12. Shows compares only as many cells as each string has, so the start of a row is enough.
  EXPECT_TRUE(
      Shows(Before(1), 18, 6, {"╔═════════════════ 12 names ═════════════════╗", "║ ► name c"}));
  EXPECT_TRUE(Shows(Before(1), 18, 16, {"║ ► name l", "╚═══"}));
}

}  // namespace
