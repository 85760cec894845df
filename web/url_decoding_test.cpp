// Decoding of request paths and query strings; the reason phrase made safe.
#include "web/url.h"

#include <gtest/gtest.h>

namespace web {
namespace {

TEST(Url, PercentDecoding) {
  struct Case {
    std::string_view text;
    bool plus_is_space;
    std::optional<std::string> decoded;
  };
  const std::optional<std::string> refused;
  const Case cases[] = {
      {"25%2F12%2F2026", false, "25/12/2026"},
      {"Jo%C3%A3o", false, "João"},
      {"%c3%a7", false, "ç"},  // either case of hex digit
      {"a+b", false, "a+b"},   // a path keeps '+'
      {"a+b", true, "a b"},    // a query component reads it as a blank
      {"%2B", true, "+"},
      {"%22GetCracha%22", false, "\"GetCracha\""},
      {"", false, ""},
      {"100%", false, refused},  // escape cut short
      {"%4", false, refused},
      {"a%4", false, refused},
      {"%G1", false, refused},  // not a hex digit
      {"%%41", false, refused},
      {"%C3", false, refused},           // a lone lead byte
      {"%C3%28", false, refused},        // a bad continuation byte
      {"%C0%AF", false, refused},        // overlong '/'
      {"%ED%A0%80", false, refused},     // a UTF-16 surrogate
      {"%F4%90%80%80", false, refused},  // past U+10FFFF
      {"%FF", false, refused},
  };
  for (const Case& c : cases)
    EXPECT_EQ(percent_decode(c.text, c.plus_is_space), c.decoded) << c.text;
}

TEST(Url, QueryParametersByNameInAnyCase) {
  auto query = parse_query("SESSIONID=ab%2Bc&sid=first&SID=second&&flag&x=a+b");
  ASSERT_TRUE(query);
  EXPECT_EQ(query->at("sessionid"), "ab+c");
  EXPECT_EQ(query->at("Sid"), "first");  // the first of a repeated name wins
  EXPECT_EQ(query->at("FLAG"), "");
  EXPECT_EQ(query->at("x"), "a b");
  EXPECT_EQ(query->size(), 4u);

  for (const char* bad : {"sid=%zz", "a%=1", "x=%C3"}) EXPECT_FALSE(parse_query(bad)) << bad;
  EXPECT_TRUE(parse_query("")->empty());
}

TEST(Url, ReasonPhraseCannotSplitTheAnswer) {
  EXPECT_EQ(reason_phrase("Crachá não encontrado"), "Crach%C3%A1 n%C3%A3o encontrado");
  EXPECT_EQ(reason_phrase("a\r\nSet-Cookie: x"), "a  Set-Cookie: x");
  EXPECT_EQ(reason_phrase("100% done\t\x7F"), "100%25 done  ");
}

}  // namespace
}  // namespace web
