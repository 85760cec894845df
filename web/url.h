// Decoding of request paths and query strings, and the safe form of a reason
// phrase.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace web {

// Percent-decodes a path segment or query component ('+' stays '+' in paths;
// query components pass plus_is_space). Answers nullopt for a malformed
// escape or a result that is not valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

bool is_valid_utf8(std::string_view text);

// Query parameters by name in any letter case (first occurrence wins).
// nullopt when a component is malformed.
std::optional<std::map<std::string, std::string, db::CaseInsensitiveLess>> parse_query(
    std::string_view query);

// A message made fit for the status line: control characters (CR, LF, TAB,
// ...) become blanks, '%' and bytes outside printable ASCII are
// percent-encoded, so a message from the terminal can never split the answer.
std::string reason_phrase(std::string_view message);

// Longest status line reason the server writes; HTTP clients refuse status
// lines past a few tens of kilobytes.
inline constexpr std::size_t kMaxReasonBytes = 4096;

// The reason phrase of an answer: reason_phrase() of the message, cut to at
// most kMaxReasonBytes. A message of several lines (a list of failed rows) is
// cut after its last whole line that fits, and the phrase ends with how many
// lines were left out: "... (mais 9999 erros)". The body keeps the whole list.
std::string status_reason(std::string_view message);

}  // namespace web
