// Writes src/terminal/charset_tables.cpp, the single-byte character sets the
// program carries, from this machine's iconv: `make charset-tables`, or
// build/kesmir-charset-tables > FILE. The terminal tests hold the written
// tables to iconv wherever they run, so the two cannot drift apart.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "locale_charset.h"

namespace {

// Every single-byte set a glibc locale is built for, the rest of the
// ISO-8859 family, the Windows code pages and the PC's own DOS code pages:
// the sets a terminal outside UTF-8 is likely to speak. Each by the name
// nl_langinfo(CODESET) gives it.
constexpr std::string_view kSets[] = {
    "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",
    "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", "ISO-8859-13",
    "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R",      "KOI8-U",      "KOI8-RU",
    "KOI8-T",      "CP1250",      "CP1251",      "CP1252",      "CP1253",      "CP1254",
    "CP1255",      "CP1256",      "CP1257",      "CP1258",      "CP437",       "CP737",
    "CP775",       "CP850",       "CP852",       "CP855",       "CP857",       "CP858",
    "CP860",       "CP861",       "CP862",       "CP863",       "CP864",       "CP865",
    "CP866",       "CP869",       "CP874",       "ARMSCII-8",   "GEORGIAN-PS", "PT154",
    "RK1048",      "TIS-620",
};

constexpr const char* kHead =
    "// The single-byte character sets the program carries: bytes 0x80-0xFF as\n"
    "// Unicode, 0 where the set has no character (or a C1 control), as iconv\n"
    "// reads them. Written by tools/charset_tables.cpp (make charset-tables):\n"
    "// change the list there and write this file again.\n"
    "#include \"locale_charset.h\"\n"
    "\n"
    "namespace kesmir {\n"
    "\n"
    "namespace {\n"
    "\n"
    "constexpr CarriedCharset kCarried[] = {\n";

constexpr const char* kTail =
    "};\n"
    "\n"
    "}  // namespace\n"
    "\n"
    "std::span<const CarriedCharset> CarriedCharsets() { return kCarried; }\n"
    "\n"
    "}  // namespace kesmir\n";

// One set's entry, eight characters a line, each line ending with its
// first byte; false when iconv cannot give it as one byte a character, each
// in the BMP.
bool WriteSet(std::string_view name, std::string& out) {
  const std::optional<kesmir::HighByteTable> table = kesmir::IconvCharset(name);
  if (!table) return false;
  out += "    {\"" + std::string(name) + "\",\n     {";
  for (std::size_t i = 0; i < table->size(); ++i) {
    const char32_t c = (*table)[i];
    if (c > 0xFFFF) return false;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(c));
    out += hex;
    if (i + 1 == table->size()) out += "}},";
    if (i % 8 != 7) {
      out += ", ";
      continue;
    }
    std::snprintf(hex, sizeof hex, "0x%02zX", 0x80 + i - 7);
    out += (i + 1 == table->size() ? "  // " : ",  // ") + std::string(hex) + "\n";
    if (i + 1 < table->size()) out += "      ";
  }
  return true;
}

}  // namespace

int main() {
  std::string out = kHead;
  for (const std::string_view name : kSets) {
    if (!WriteSet(name, out)) {
      std::fprintf(stderr, "kesmir-charset-tables: iconv gives no single-byte table for %.*s\n",
                   static_cast<int>(name.size()), name.data());
      return 1;
    }
  }
  out += kTail;
  std::fputs(out.c_str(), stdout);
  return 0;
}
