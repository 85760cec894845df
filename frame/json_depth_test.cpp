// Nesting depth of JSON texts.
#include "frame/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonDepth, CountsOpenArraysAndObjectsOutsideStrings) {
  const struct {
    std::string text;
    int depth;
  } cases[] = {
      {"42", 0},
      {"{}", 1},
      {R"({"a":[1,{"b":[]}]})", 4},
      {R"(["[[[{{", "\"[[", "\\"])", 1},
      {R"({"a":{}} , {"b":{}})", 2},
      {std::string(300, '[') + std::string(300, ']'), 65},  // stops past the limit
  };
  // With limit 64, brackets inside strings count nothing, even after an escaped quote or
  // backslash, and 300 nested arrays report 65, one past the limit.
  for (const auto& c : cases) EXPECT_EQ(frame::json_nesting_depth(c.text, 64), c.depth) << c.text;
}

}  // namespace
