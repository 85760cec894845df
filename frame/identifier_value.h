// Identifiers that terminals send as Double (company, line, order ids): a
// whole value binds as an integer, so it compares with integer keys as the
// plant database does; any other value binds as the number it is.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "db/value.h"

namespace frame {

inline db::Value identifier_value(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15)
    return db::Value(static_cast<std::int64_t>(value));
  return db::Value(value);
}

// A null argument binds NULL.
inline db::Value identifier_value(std::optional<double> value) {
  return value ? identifier_value(*value) : db::Value();
}

}  // namespace frame
