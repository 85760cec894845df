// The quick JSON scanner against the JSON library's parser: the same events
// for every text it reads, and it gives up on the rest.
#include "frame/json_scanner.h"

#include <gtest/gtest.h>

#include "frame/json_scan_recorder.h"

namespace {

// Records whether the whole text was read, together with every event reported, including those
// reported before a reader gave up part way.
struct Outcome {
  bool read;
  std::vector<std::string> events;
};

Outcome scanned(std::string_view text) {
  frame::JsonEventRecorder r;
  const bool read = frame::scan_json(text, r);
  return {read, r.events};
}

Outcome parsed(std::string_view text) {
  frame::JsonEventRecorder r;
  // The library's parser feeds a recorder of its own, just as the scanner does.
  const bool read = nlohmann::ordered_json::sax_parse(text, &r);
  return {read, r.events};
}

// Texts the scanner reads: nested containers, integers at both 64-bit ends, fractions and
// exponents, UTF-8 and every short escape, and scalar roots.
TEST(JsonScanner, ReportsWhatTheLibraryReports) {
  for (const char* text : {
           R"({"a":1,"b":[true,false,null],"c":{},"d":[],"e":"x"})",
           R"( [ -0 , 0 , -12 , 18446744073709551615 , -9223372036854775808 ] )",
           R"([1.5, -0.25, 1e3, 2E-2, 0.1, 123456789.123456789])",
           "[\"Câmara 🐂\", \"aspas \\\" barra \\\\ \\/ \\b\\f\\n\\r\\t\", \"\", \"\x7f\"]",
           R"({"a":{"b":{"c":[[[]]]}}})",
           R"("só um texto")",
           "42",
       }) {
    const Outcome quick = scanned(text);
    const Outcome library = parsed(text);
    // The library must accept the text first, so a mismatch points at the scanner.
    ASSERT_TRUE(library.read) << text;
    EXPECT_TRUE(quick.read) << text;
    EXPECT_EQ(quick.events, library.events) << text;
  }
}

TEST(JsonScanner, GivesUpOnWhatItDoesNotRead) {
  for (const std::string& text : {
           // The library's to read (valid, but left to it).
           std::string(R"(["\u00e9"])"),
           std::string("[18446744073709551616]"),
           std::string("[-9223372036854775809]"),
           std::string("[1e999]"),
           std::string("\xEF\xBB\xBF[]"),
           // Not JSON at all.
           std::string(""),
           std::string("[1,]"),
           std::string(R"({"a" 1})"),
           std::string(R"({"a":1,})"),
           std::string("[01]"),
           std::string("[1.]"),
           std::string("[-]"),
           std::string("[.5]"),
           std::string("[1e]"),
           std::string("[] []"),
           std::string("[1"),
           std::string(R"(["a)"),
           std::string("[\"\x01\"]"),
           std::string("[\"\xff\"]"),
           std::string("[\"\xed\xa0\x80\"]"),
           std::string("[tru]"),
           std::string("{1:2}"),
           std::string(R"({"a":1]")"),
           std::string("[}"),
       }) {
    // Only the scanner's answer is checked; what the library makes of these texts is not compared.
    EXPECT_FALSE(scanned(text).read) << text;
  }
}

}  // namespace
