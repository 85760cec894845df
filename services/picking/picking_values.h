// Reading the values the picking terminals send as text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "db/value.h"
#include "frame/error.h"
#include "frame/regional.h"

namespace services::picking {

// A number where text that is none counts as 0 (whole numbers stay whole).
inline db::Value number_or_zero(const std::string& text, const frame::RegionalSettings& regional) {
  const auto n = frame::parse_number(text, regional);
  if (!n || !std::isfinite(*n)) return db::Value(std::int64_t{0});
  if (*n == std::trunc(*n) && std::fabs(*n) < 9.0e15)
    return db::Value(static_cast<std::int64_t>(*n));
  return db::Value(*n);
}

// A number the operation cannot do without: text that is none fails with the
// conversion message terminals know.
inline db::Value number_argument(const std::string& text, const frame::RegionalSettings& regional) {
  const auto n = frame::parse_number(text, regional);
  if (!n || !std::isfinite(*n))
    throw frame::Error("'" + text + "' is not a valid floating point value",
                       frame::ErrorKind::BadArgument);
  return number_or_zero(text, regional);
}

}  // namespace services::picking
