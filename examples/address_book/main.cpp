// address-book: the address book on the terminal; the names go to standard
// output, in UTF-8, once it has ended.
#include <kesmir/kesmir.h>

#include <cstdio>

#include "address_book.h"

int main() {
  std::string why_not;
  std::unique_ptr<kesmir::Terminal> terminal =
      kesmir::OpenTerminal({.program_name = "address-book"}, why_not);
  if (!terminal) {
    std::fprintf(stderr, "address-book: %s\n", why_not.c_str());
    return 1;
  }
  kesmir::Console console(*terminal);
  const std::vector<kesmir::Text> names = address_book::Run(console, address_book::SampleNames());
  terminal->HandBack();
  for (const kesmir::Text& name : names) std::printf("%s\n", kesmir::TextToUtf8(name).c_str());
}
