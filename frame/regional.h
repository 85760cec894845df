// Dates and numbers in the server's regional format: how utilities and labels
// show them, and how texts that terminals send are read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"
#include "frame/settings.h"

namespace frame {

// The short date format ("dd/mm/yyyy"), followed by a blank and the long time
// format ("hh:nn:ss") unless the time is exactly midnight.
std::string format_datetime(const db::DateTime& value, const RegionalSettings& regional);
std::string format_date(const db::DateTime& value, const RegionalSettings& regional);
// A number with the regional decimal separator and no thousands separator.
std::string format_number(double value, const RegionalSettings& regional);

// Reads a date written in the short date format and nothing else: terminals
// send dates that way, and any other form is refused rather than guessed.
std::optional<db::DateTime> parse_date(std::string_view text, const RegionalSettings& regional);
// Reads a date in the short date format, alone or followed by a blank and the
// long time format (as format_datetime writes it).
std::optional<db::DateTime> parse_datetime(std::string_view text, const RegionalSettings& regional);
// A date argument of a server method: the date, or frame::Error with the
// conversion message "'<text>' is not a valid date".
db::DateTime date_argument(std::string_view text, const RegionalSettings& regional);
// Reads a number written with the regional decimal separator (thousands
// separators allowed between digit groups).
std::optional<double> parse_number(std::string_view text, const RegionalSettings& regional);

}  // namespace frame
