// Base64 of the wire text: RFC 4648 vectors, the 76-column CR LF lines, and
// refusal of text that is not Base64.
#include "frame/base64.h"

#include <gtest/gtest.h>

#include "frame/error.h"

namespace frame {
namespace {

// Each vector is checked in both directions; the inputs of 1, 2 and 3 bytes cover a last group
// padded with two "=", one "=" and none.
TEST(Base64, Rfc4648VectorsRoundTrip) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded);
    EXPECT_EQ(base64_decode(encoded), plain);
  }
}

// All 256 byte values, NUL and the bytes above 0x7F included, must come back unchanged after a
// round trip.
TEST(Base64, AllByteValuesRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
}

TEST(Base64, LinesOf76CharactersWithCrLf) {
  // 200 bytes make 67 groups of 4, so 268 characters; 268 = 3 × 76 + 40, which gives three full
  // lines and a 40-character tail.
  const std::string text = base64_encode(std::string(200, 'x'));  // 268 characters
  ASSERT_EQ(text.substr(76, 2), "\r\n");
  std::size_t start = 0;
  std::vector<std::size_t> lengths;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lengths.push_back(end - start);
  lengths.push_back(text.size() - start);
  EXPECT_EQ(lengths, (std::vector<std::size_t>{76, 76, 76, 40}));
  EXPECT_EQ(text.find('\n', text.size() - 2), std::string::npos);  // no break at the end
  // Exactly one full line: no trailing break either.
  EXPECT_EQ(base64_encode(std::string(57, 'x')).size(), 76u);
  // A line length of 0 turns the breaks off.
  EXPECT_EQ(base64_encode(std::string(200, 'x'), 0).find('\r'), std::string::npos);
  // Varied bytes, any line length: the unbroken text cut every so many characters.
  std::string bytes;
  // 1000 bytes encode to 334 groups, 1336 characters, with no breaks.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 37 % 251);
  const std::string flat = base64_encode(bytes, 0);
  // 1333 leaves one break and a 3-character tail, 1336 fits exactly one line with no break, and
  // 5000 is longer than the whole text.
  for (const std::size_t length : {1, 5, 76, 1333, 1336, 5000}) {
    std::string expected;
    for (std::size_t at = 0; at < flat.size(); at += length)
      expected += (at ? "\r\n" : "") + flat.substr(at, length);
    EXPECT_EQ(base64_encode(bytes, length), expected) << length;
  }
}

TEST(Base64, DecodeIgnoresWhiteSpace) {
  EXPECT_EQ(base64_decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(base64_decode(" Zm9v\tYm\nE= \r\n"), "fooba");
}

TEST(Base64, RejectsWhatIsNotBase64) {
  for (const char* bad :
       {"Zm9v!", "Zm9v-_", "Z", "Zm9vY", "Zg=", "Z===", "Zg==Zg==", "=Zg=", "Zm9v\xC3\xA9"}) {
    EXPECT_THROW(base64_decode(bad), Error) << bad;
  }
  try {
    base64_decode("Zm9v*Zg==");
    FAIL();
  } catch (const Error& e) {
    // The position counts from 0: "*" follows the four characters "Zm9v".
    EXPECT_STREQ(e.what(), "Invalid Base64 text: character that is not Base64 at position 4");
  }
}

}  // namespace
}  // namespace frame
