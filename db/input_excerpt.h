// How a message quotes a value that came from outside: a terminal may send
// megabytes in one argument, and an error body or log line must not echo it
// whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db {

// Longest part of a value a message quotes.
inline constexpr std::size_t kMaxQuotedBytes = 200;

// The value itself when it has at most kMaxQuotedBytes bytes; else its start
// (cut between UTF-8 characters) followed by "... (cortado; N bytes)".
std::string input_excerpt(std::string_view value);

}  // namespace db
