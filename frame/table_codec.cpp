// Table storage documents: writing and strictly reading columns, rows, row
// states and the change journal, and the compressed Base64 text around them.
#include "frame/table_codec.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "db/error.h"
#include "frame/base64.h"
#include "frame/error.h"
#include "frame/json_depth.h"
#include "frame/table_codec_detail.h"
#include "frame/table_compression.h"
#include "frame/zlib_stream.h"

namespace frame {

using ojson = nlohmann::ordered_json;

namespace codec_detail {

// ---------------------------------------------------------------- errors

[[noreturn]] void fail(const Place& at, const std::string& what) {
  // Builds the message from whatever the Place knows. A table name, a column name and a RowID of 0
  // or more are each added only when set, so a fault in row 3 of column "Qty" of table "T" reads
  // "Encoded table \"T\", column \"Qty\", RowID 3: …". It is thrown as BadArgument because every
  // caller reports faulty input.
  std::string message = "Encoded table";
  if (at.table) message += " \"" + *at.table + "\"";
  if (at.column) message += ", column \"" + *at.column + "\"";
  if (at.row_id >= 0) message += ", RowID " + std::to_string(at.row_id);
  message += ": " + what;
  throw Error(std::move(message), ErrorKind::BadArgument);
}

// Dumps with the replace handler, so a string holding invalid UTF-8 does not throw a second
// exception while the error message is being built. Text longer than 40 characters is cut to 40
// and followed by "...".
std::string shown(const ojson& value) {
  std::string text = value.dump(-1, ' ', false, ojson::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return text;
}

// ---------------------------------------------------------------- types

// Type names as the storage format spells them. The first name of each type
// is the one written; the others are read as that type.
struct TypeName {
  const char* name;
  db::DataType type;
};
// read_type_name scans this list in order, so only the first entry for a name counts.
constexpr TypeName kTypeNames[] = {
    {"Int64", db::DataType::Integer},     {"Int16", db::DataType::Integer},
    {"Int32", db::DataType::Integer},     {"UInt16", db::DataType::Integer},
    {"UInt32", db::DataType::Integer},    {"Byte", db::DataType::Integer},
    {"SByte", db::DataType::Integer},     {"LongWord", db::DataType::Integer},
    {"ShortInt", db::DataType::Integer},  {"SmallInt", db::DataType::Integer},
    {"Word", db::DataType::Integer},      {"AutoInc", db::DataType::Integer},
    {"Boolean", db::DataType::Integer},   {"FmtBCD", db::DataType::Decimal},
    {"BCD", db::DataType::Decimal},       {"Double", db::DataType::Decimal},
    {"Single", db::DataType::Decimal},    {"Extended", db::DataType::Decimal},
    {"Currency", db::DataType::Decimal},  {"WideString", db::DataType::Text},
    {"AnsiString", db::DataType::Text},   {"String", db::DataType::Text},
    {"Memo", db::DataType::Text},         {"WideMemo", db::DataType::Text},
    {"FixedChar", db::DataType::Text},    {"FixedWideChar", db::DataType::Text},
    {"DateTime", db::DataType::DateTime}, {"Date", db::DataType::DateTime},
    {"Time", db::DataType::DateTime},     {"SQLTimeStamp", db::DataType::DateTime},
    {"Blob", db::DataType::Blob},         {"Stream", db::DataType::Blob},
    {"Bytes", db::DataType::Blob},        {"VarBytes", db::DataType::Blob},
};

// Text and Unknown are both written as WideString, so a column of unknown type reads back as a
// Text column.
const char* written_type_name(db::DataType type) {
  switch (type) {
    case db::DataType::Integer:
      return "Int64";
    case db::DataType::Decimal:
      return "FmtBCD";
    case db::DataType::DateTime:
      return "DateTime";
    case db::DataType::Blob:
      return "Blob";
    case db::DataType::Text:
    case db::DataType::Unknown:
      break;
  }
  return "WideString";
}

// Matching is exact and case-sensitive: "int64" is rejected, unlike table and field names, which
// names_equal compares with case ignored.
bool read_type_name(std::string_view name, db::DataType& type) {
  for (const auto& t : kTypeNames) {
    if (name == t.name) {
      type = t.type;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- dates

// "yyyymmddThhnnss", with ".zzz" only when the value has milliseconds
// (Oracle DATE values never do). Every date of every answer passes here, so
// the digits are written by hand rather than through a format string.
std::string format_datetime(const db::DateTime& dt) {
  // Any part too wide for its fixed digits (a negative year, a year past 9999, milliseconds past
  // 999) goes through snprintf, which writes it at its full width or with its sign instead of
  // cutting it to the fixed count.
  const auto p = dt.parts();
  const auto within = [](int value, int max) { return value >= 0 && value <= max; };
  if (!within(p.year, 9999) || !within(p.month, 99) || !within(p.day, 99) || !within(p.hour, 99) ||
      !within(p.minute, 99) || !within(p.second, 99) || !within(p.millisecond, 999)) {
    char buffer[40];
    if (p.millisecond)
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%03d", p.year, p.month, p.day,
                    p.hour, p.minute, p.second, p.millisecond);
    else
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", p.year, p.month, p.day,
                    p.hour, p.minute, p.second);
    return buffer;
  }
  // Holds 15 characters for "yyyymmddThhnnss" plus 4 for ".zzz". No terminator is needed because
  // the string is built with an explicit length.
  char buffer[19];
  // Writes count digits from the right, padding with zeros: value 7 with count 2 gives "07", and
  // value 12 gives "12".
  const auto digits = [&buffer](std::size_t at, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10)
      buffer[at + i] = static_cast<char>('0' + value % 10);
  };
  digits(0, p.year, 4);
  digits(4, p.month, 2);
  digits(6, p.day, 2);
  buffer[8] = 'T';
  digits(9, p.hour, 2);
  digits(11, p.minute, 2);
  digits(13, p.second, 2);
  // Without milliseconds the ".zzz" part is left off and only the first 15 characters are
  // returned.
  if (!p.millisecond) return std::string(buffer, 15);
  buffer[15] = '.';
  digits(16, p.millisecond, 3);
  return std::string(buffer, 19);
}

// Takes exactly count digits and advances s only on success. On a short input or a non-digit it
// returns false with s untouched, though out may already hold part of the number.
bool read_digits(std::string_view& s, std::size_t count, int& out) {
  if (s.size() < count) return false;
  out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  s.remove_prefix(count);
  return true;
}

// month must be 1 to 12. parse_datetime checks this before calling, because the || at its call
// stops before days_in_month when month is out of range. Example: 1900 is divisible by 100 but not
// by 400, so February has 28 days; 2000 is divisible by 400, so it has 29.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "yyyymmdd", "yyyymmddThhnnss" or "Thhnnss" (a time of day, on the day
// zero of the terminals' calendar, 30/12/1899), each time with an optional
// ".zzz" fraction of one to three digits.
bool parse_datetime(std::string_view s, db::DateTime& out) {
  // These defaults are the day zero, so a value that starts with 'T' keeps them and carries only a
  // time.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, ms = 0;
  if (s.empty()) return false;
  // A date part is present whenever the text does not start with 'T'. "yyyymmdd" alone is
  // accepted, and its time stays 00:00:00.
  if (s.front() != 'T') {
    if (!read_digits(s, 4, year) || !read_digits(s, 2, month) || !read_digits(s, 2, day))
      return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
      return false;
  }
  if (!s.empty()) {
    // Anything after the eight date digits other than 'T' is rejected.
    if (s.front() != 'T') return false;
    s.remove_prefix(1);
    if (!read_digits(s, 2, hour) || !read_digits(s, 2, minute) || !read_digits(s, 2, second))
      return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    if (!s.empty()) {
      // A size of 2 to 4 including the dot allows one to three fraction digits.
      if (s.front() != '.' || s.size() < 2 || s.size() > 4) return false;
      s.remove_prefix(1);
      const std::size_t digits = s.size();
      if (!read_digits(s, digits, ms)) return false;
      // Scales the fraction to milliseconds: "T083005.5" reads ms = 5, which becomes 500, and
      // ".05" becomes 50.
      for (std::size_t i = digits; i < 3; ++i) ms *= 10;
    }
  }
  // The milliseconds are folded into the seconds as a fraction, so the example above passes 5.5
  // seconds.
  out = db::DateTime::from_parts(year, month, day, hour, minute, second + ms / 1000.0);
  return true;
}

// ---------------------------------------------------------------- values

ojson value_to_json(const db::Value& value, db::DataType type, const Place& at) {
  // values_to_json skips nulls before calling, so this branch only matters for other callers.
  if (value.is_null()) return nullptr;
  try {
    switch (type) {
      // as_integer and the conversions below can throw db::Error for a value that does not fit the
      // column type. The catch further down rewords that error with the table, column and RowID.
      case db::DataType::Integer:
        return value.as_integer();
      case db::DataType::Decimal: {
        const double d = value.as_double();
        // parse_decimal rejects non-finite numbers, so writing an infinity or a NaN would produce
        // a document that cannot be read back.
        if (!std::isfinite(d)) fail(at, "value is not a finite number");
        return db::Value(d).as_text();
      }
      case db::DataType::DateTime:
        // Converts first, so a text or number stored in a DateTime column is written in the
        // storage date form.
        return format_datetime(value.converted_to(db::DataType::DateTime).datetime());
      case db::DataType::Blob:
        // A text value in a Blob column has the bytes of its text encoded.
        return base64_encode(value.is_blob() ? value.blob().bytes : value.as_text(), 0);
      case db::DataType::Text:
      case db::DataType::Unknown:
        return value.as_text();
    }
  } catch (const db::Error& e) {
    fail(at, e.what());
  }
  // Reached only when type holds a value that none of the cases names.
  return nullptr;
}

// The leading '+' is dropped because from_chars does not accept it. The whole string must be
// consumed and must not be empty, and overflow makes ec nonzero. "+42" gives 42; "42x", "+" and ""
// fail.
bool parse_integer(std::string_view s, std::int64_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// from_chars reads a point as the decimal separator whatever RegionalSettings says, so "1,5" stops
// at the comma and fails. "inf" and "nan" parse but are rejected by isfinite.
bool parse_decimal(std::string_view s, double& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

db::Value value_from_json(const ojson& v, db::DataType type, const Place& at) {
  // JSON null reads as a null value; values_from_json leaves absent members null as well.
  if (v.is_null()) return {};
  switch (type) {
    case db::DataType::Integer: {
      std::int64_t i = 0;
      // A JSON number above INT64_MAX, such as 18446744073709551615, is rejected instead of
      // wrapping to a negative value.
      if (v.is_number_integer() && v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
          fail(at, "integer out of range: " + shown(v));
        return std::int64_t(v.get<std::uint64_t>());
      }
      if (v.is_number_integer()) return v.get<std::int64_t>();
      // Booleans read as 1 or 0, which matches the "Boolean" type name being read as Integer.
      if (v.is_boolean()) return std::int64_t(v.get<bool>() ? 1 : 0);
      if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float is accepted only when it is whole and its magnitude is under 9.2e18, which keeps
        // it inside int64. So 3.0 gives 3, while 3.5 falls through to the error.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
      }
      if (v.is_string() && parse_integer(v.get_ref<const std::string&>(), i)) return i;
      fail(at, "value " + shown(v) + " is not an integer");
    }
    case db::DataType::Decimal: {
      double d = 0;
      // Any JSON number is accepted as a decimal, integers included; only strings go through
      // parse_decimal.
      if (v.is_number()) return v.get<double>();
      if (v.is_string() && parse_decimal(v.get_ref<const std::string&>(), d)) return d;
      fail(at, "value " + shown(v) + " is not a decimal number with a point");
    }
    case db::DataType::Text:
      // Only JSON strings are taken; a number in a Text column fails rather than being converted.
      if (v.is_string()) return v.get<std::string>();
      fail(at, "value " + shown(v) + " is not a text");
    case db::DataType::DateTime: {
      db::DateTime dt;
      if (v.is_string() && parse_datetime(v.get_ref<const std::string&>(), dt)) return dt;
      fail(at, "value " + shown(v) + " is not a date \"yyyymmddThhnnss\"");
    }
    // An error thrown by base64_decode (frame::Error, not db::Error) is rethrown through fail so
    // that it names the place.
    case db::DataType::Blob:
      if (v.is_string()) {
        try {
          return db::Blob{base64_decode(v.get_ref<const std::string&>())};
        } catch (const Error& e) {
          fail(at, e.what());
        }
      }
      fail(at, "value " + shown(v) + " is not Base64 text");
    case db::DataType::Unknown:
      break;
  }
  // Fields read by column_from_json never have Unknown type, because read_type_name yields only
  // the types it lists.
  fail(at, "column of unknown type");
}

// ---------------------------------------------------------------- writing

const char* state_name(RowState state) {
  // read_state compares against these same names, so written states read back unchanged.
  switch (state) {
    case RowState::Inserted:
      return "Inserted";
    case RowState::Modified:
      return "Modified";
    case RowState::Deleted:
      return "Deleted";
    case RowState::Unchanged:
      break;
  }
  return "Unchanged";
}

// Decimal columns store their size as Precision along with Scale; Text and Unknown columns store
// Size; the other types store neither. On reading, only Text reads Size.
ojson column_to_json(const Field& f) {
  ojson c = ojson::object();
  c["class"] = "Column";
  c["Name"] = f.name;
  c["DataType"] = written_type_name(f.type);
  if (f.type == db::DataType::Decimal) {
    c["Precision"] = f.size;
    c["Scale"] = f.scale;
  } else if (f.type == db::DataType::Text || f.type == db::DataType::Unknown) {
    c["Size"] = f.size;
  }
  c["AllowNull"] = f.allow_null;
  c["Base"] = f.base;
  c["OInUpdate"] = f.in_update;
  c["OInWhere"] = f.in_where;
  c["OInKey"] = f.in_key;
  // Written only when non-empty; column_from_json leaves origin empty when the member is absent.
  if (!f.origin.empty()) c["OriginColName"] = f.origin;
  return c;
}

ojson values_to_json(const Table& table, const std::vector<db::Value>& values, Place at) {
  // Reported as Internal, not BadArgument: the rows here were built by the server, so a count that
  // does not match is not the terminal's fault.
  if (values.size() != table.fields.size())
    throw Error("Table \"" + table.name + "\" RowID " + std::to_string(at.row_id) + " has " +
                    std::to_string(values.size()) + " values for " +
                    std::to_string(table.fields.size()) + " columns",
                ErrorKind::Internal);
  ojson object = ojson::object();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // values_from_json starts every value as null, so an omitted member reads back as null.
    if (values[i].is_null()) continue;  // a null is an absent member
    // at is a copy, so setting the column here does not affect the caller's Place.
    at.column = &table.fields[i].name;
    object[table.fields[i].name] = value_to_json(values[i], table.fields[i].type, at);
  }
  return object;
}

}  // namespace codec_detail

using namespace codec_detail;

// Each RowID is written as the row's index. Unchanged rows carry no RowState and give their values
// as "Original"; Deleted rows give only their earlier values.
ojson table_to_json(const Table& table) {
  ojson columns = ojson::array();
  for (const Field& f : table.fields) columns.push_back(column_to_json(f));

  ojson rows = ojson::array();
  // Marks rows already written to the journal, so the second pass adds each changed row once.
  std::vector<bool> journaled(table.rows.size(), false);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    Place at{&table.name, nullptr, static_cast<std::int64_t>(r)};
    ojson item = ojson::object();
    item["RowID"] = r;
    if (row.state != RowState::Unchanged) item["RowState"] = state_name(row.state);
    switch (row.state) {
      case RowState::Unchanged:
        item["Original"] = values_to_json(table, row.current, at);
        break;
      case RowState::Inserted:
        item["Current"] = values_to_json(table, row.current, at);
        break;
      case RowState::Modified:
        item["Original"] = values_to_json(table, row.original, at);
        item["Current"] = values_to_json(table, row.current, at);
        break;
      case RowState::Deleted:
        item["Original"] = values_to_json(table, row.original, at);
        break;
    }
    rows.push_back(std::move(item));
  }

  // The journal in change order; a changed row missing from the change log
  // follows in row order so that no change is lost.
  ojson changes = ojson::array();
  // An entry in table.changes that is past the end, points at an unchanged row or repeats a row is
  // an Internal error, because the server keeps that log.
  auto journal = [&](std::size_t r) {
    if (r >= table.rows.size() || table.rows[r].state == RowState::Unchanged || journaled[r])
      throw Error("Table \"" + table.name + "\": change log entry " + std::to_string(r) +
                      " is not a changed row",
                  ErrorKind::Internal);
    journaled[r] = true;
    changes.push_back(ojson{{"TabID", 0}, {"RowID", r}});
  };
  for (std::size_t r : table.changes) journal(r);
  // Any changed row the log left out is added after the logged ones, in row order.
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].state != RowState::Unchanged && !journaled[r]) journal(r);

  ojson t = ojson::object();
  t["class"] = "Table";
  t["Name"] = table.name;
  t["SourceName"] = table.source_name;
  // Journal entries carry this same TabID 0, and table_from_object checks each entry's TabID
  // against the table's own.
  t["TabID"] = 0;
  t["ColumnList"] = std::move(columns);
  t["ConstraintList"] = ojson::array();
  t["ViewList"] = ojson::array();
  t["RowList"] = std::move(rows);

  ojson manager = ojson::object();
  manager["UpdatesRegistry"] = true;
  // Holds exactly one table; table_from_document rejects any other count.
  manager["TableList"] = ojson::array({std::move(t)});
  manager["RelationList"] = ojson::array();
  manager["UpdatesJournal"] = ojson{{"Changes", std::move(changes)}};
  ojson fdbs = ojson::object();
  fdbs["Version"] = 15;
  fdbs["Manager"] = std::move(manager);
  return ojson{{"FDBS", std::move(fdbs)}};
}

std::string encode_table(const Table& table) {
  // Every read answer passes here (a badge read many times a minute per
  // terminal): the document and its compressed form go through buffers kept
  // per thread rather than two large allocations per table. A buffer a large
  // table grew is let go, so an idle worker holds little.
  constexpr std::size_t kKeptBuffer = 1024 * 1024;
  // thread_local keeps one pair of buffers per worker thread, so calls running at once never share
  // them.
  thread_local std::string document;
  thread_local std::string compressed;
  compress_table(table, document, compressed);
  std::string text = base64_encode(compressed, 76);
  // A buffer whose capacity grew past 1 MiB (say a 3 MiB table) is swapped with an empty string to
  // release it. Smaller buffers keep their capacity for the next call.
  for (std::string* buffer : {&document, &compressed})
    if (buffer->capacity() > kKeptBuffer) std::string().swap(*buffer);
  return text;
}

// ---------------------------------------------------------------- reading

namespace codec_detail {

// An absent key fails with a message naming it; object_member and array_member add a type check on
// top.
const ojson& member(const ojson& object, const char* name, const Place& at) {
  auto it = object.find(name);
  if (it == object.end()) fail(at, std::string("missing \"") + name + "\"");
  return *it;
}

const ojson& object_member(const ojson& object, const char* name, const Place& at) {
  const ojson& m = member(object, name, at);
  if (!m.is_object()) fail(at, std::string("\"") + name + "\" is not an object");
  return m;
}

const ojson& array_member(const ojson& object, const char* name, const Place& at) {
  const ojson& m = member(object, name, at);
  if (!m.is_array()) fail(at, std::string("\"") + name + "\" is not an array");
  return m;
}

// An absent or null member gives the fallback. Any other non-boolean, such as the string "true" or
// the number 1, fails.
bool optional_bool(const ojson& object, const char* name, bool fallback, const Place& at) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) fail(at, std::string("\"") + name + "\" is not true or false");
  return it->get<bool>();
}

// Accepts only JSON integers from 0 to max; floats such as 3.0 and negative numbers fail. Unsigned
// values above INT64_MAX are caught before get<std::int64_t> would read them.
std::int64_t integer_member(const ojson& v, const char* name, std::int64_t max, const Place& at) {
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX) ||
      v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > max)
    fail(at, std::string("\"") + name + "\" is not an integer from 0 to " + std::to_string(max));
  return v.get<std::int64_t>();
}

// An absent or null member gives 0, and a value above int's maximum fails.
int optional_int(const ojson& object, const char* name, const Place& at) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return 0;
  return static_cast<int>(integer_member(*it, name, std::numeric_limits<int>::max(), at));
}

// at is a copy, so the column pointer set below shows only in this column's errors.
Field column_from_json(const ojson& c, Place at) {
  if (!c.is_object()) fail(at, "column is not an object");
  Field f;
  const ojson& name = member(c, "Name", at);
  if (!name.is_string() || name.get_ref<const std::string&>().empty())
    fail(at, "column without a name");
  f.name = name.get<std::string>();
  at.column = &f.name;
  const ojson& type = member(c, "DataType", at);
  if (!type.is_string() || !read_type_name(type.get_ref<const std::string&>(), f.type))
    fail(at, "unknown DataType " + shown(type));
  // Types other than Decimal and Text keep size 0, whatever "Size" they carry.
  if (f.type == db::DataType::Decimal) {
    f.size = optional_int(c, "Precision", at);
    f.scale = optional_int(c, "Scale", at);
  } else if (f.type == db::DataType::Text) {
    f.size = optional_int(c, "Size", at);
  }
  f.allow_null = optional_bool(c, "AllowNull", true, at);
  f.base = optional_bool(c, "Base", true, at);
  f.in_update = optional_bool(c, "OInUpdate", false, at);
  f.in_where = optional_bool(c, "OInWhere", false, at);
  f.in_key = optional_bool(c, "OInKey", false, at);
  if (auto it = c.find("OriginColName"); it != c.end() && !it->is_null()) {
    if (!it->is_string()) fail(at, "\"OriginColName\" is not a text");
    f.origin = it->get<std::string>();
  }
  return f;
}

// An absent or null RowState means Unchanged. Any other value must be a string spelled exactly as
// state_name writes it.
bool read_state(const ojson& row, RowState& state) {
  auto it = row.find("RowState");
  if (it == row.end() || it->is_null()) {
    state = RowState::Unchanged;
    return true;
  }
  if (!it->is_string()) return false;
  const auto& name = it->get_ref<const std::string&>();
  for (RowState s :
       {RowState::Unchanged, RowState::Inserted, RowState::Modified, RowState::Deleted}) {
    if (name == state_name(s)) {
      state = s;
      return true;
    }
  }
  return false;
}

using ColumnIndex = std::unordered_map<std::string, std::size_t>;

// expected says whether a row in this state carries the member. When it does not, the member must
// be absent or null. When it does, every key must name a known column, and columns left out stay
// null.
std::vector<db::Value> values_from_json(const Table& table, const ColumnIndex& index,
                                        const ojson& row, const char* name, bool expected,
                                        Place at) {
  auto it = row.find(name);
  const bool present = it != row.end() && !it->is_null();
  if (!expected) {
    if (present) fail(at, std::string("a row in this state carries no \"") + name + "\" values");
    return {};
  }
  if (!present) fail(at, std::string("missing \"") + name + "\" values");
  if (!it->is_object()) fail(at, std::string("\"") + name + "\" is not an object");
  std::vector<db::Value> values(table.fields.size());
  for (const auto& [column, value] : it->items()) {
    auto found = index.find(column);
    if (found == index.end()) fail(at, "value for unknown column \"" + column + "\"");
    at.column = &table.fields[found->second].name;
    values[found->second] = value_from_json(value, table.fields[found->second].type, at);
  }
  return values;
}

// Reads the name and columns, then the rows (unless streamed supplies them), then orders the
// changed rows by the journal. RowIDs are mapped to row indices so that journal entries can find
// their rows.
Table table_from_object(const ojson& t, const ojson& journal, const CodecLimits& limits,
                        StreamedRows* streamed) {
  Table table;
  Place at;
  if (!t.is_object()) fail(at, "table is not an object");
  const ojson& name = member(t, "Name", at);
  if (!name.is_string()) fail(at, "table name is not a text");
  table.name = name.get<std::string>();
  at.table = &table.name;
  if (auto it = t.find("SourceName"); it != t.end() && !it->is_null()) {
    if (!it->is_string()) fail(at, "\"SourceName\" is not a text");
    table.source_name = it->get<std::string>();
  }
  // A missing TabID counts as 0, the value table_to_json writes.
  std::int64_t tab_id = 0;
  if (auto it = t.find("TabID"); it != t.end())
    tab_id = integer_member(*it, "TabID", INT32_MAX, at);

  const ojson& columns = array_member(t, "ColumnList", at);
  // The column count is checked before any column is read, so an oversized list fails before the
  // work of reading it.
  if (columns.size() > limits.max_columns)
    fail(at, "more than " + std::to_string(limits.max_columns) + " columns");
  ColumnIndex index;
  for (const ojson& c : columns) {
    table.fields.push_back(column_from_json(c, at));
    // The index maps each name to its position; a second column with the same name fails.
    if (!index.emplace(table.fields.back().name, table.fields.size() - 1).second)
      fail(at, "column \"" + table.fields.back().name + "\" appears twice");
  }

  std::unordered_map<std::int64_t, std::size_t> by_row_id;
  // The streaming reader has already built the rows and their RowID map. RowList is then replaced
  // by an empty array, so the loop below does not run, while the journal still finds rows through
  // by_row_id.
  if (streamed) {
    // The rows were read while the document streamed by, against these columns.
    table.rows = std::move(streamed->rows);
    by_row_id = std::move(streamed->by_row_id);
  }
  static const ojson kNoRows = ojson::array();
  const ojson& rows = streamed ? kNoRows : array_member(t, "RowList", at);
  if (rows.size() > limits.max_rows)
    fail(at, "more than " + std::to_string(limits.max_rows) + " rows");
  table.rows.reserve(rows.size());
  for (const ojson& item : rows) {
    // Reset so that a fault found before this row's RowID is read does not show the previous row's
    // id.
    at.row_id = -1;
    if (!item.is_object()) fail(at, "row is not an object");
    at.row_id = integer_member(member(item, "RowID", at), "RowID", INT64_MAX, at);
    // RowIDs need only be distinct. They may be in any order or have gaps, and the journal refers
    // to rows by RowID, not by position.
    if (!by_row_id.emplace(at.row_id, table.rows.size()).second) fail(at, "RowID appears twice");
    Row row;
    // read_state fails only when RowState is present, so at() always finds it here.
    if (!read_state(item, row.state)) fail(at, "unknown RowState " + shown(item.at("RowState")));
    // Unchanged and Deleted rows carry only "Original", Inserted rows only "Current", and Modified
    // rows both.
    const bool unchanged = row.state == RowState::Unchanged;
    const bool has_original = row.state != RowState::Inserted;
    const bool has_current = row.state == RowState::Inserted || row.state == RowState::Modified;
    // An unchanged row carries its values as "Original"; they are its current values.
    std::vector<db::Value> original =
        values_from_json(table, index, item, "Original", has_original, at);
    row.current = values_from_json(table, index, item, "Current", has_current, at);
    if (unchanged)
      row.current = std::move(original);
    else
      row.original = std::move(original);
    table.rows.push_back(std::move(row));
  }
  // Reset so that journal faults do not name the last row read.
  at.row_id = -1;

  // The journal gives the change order; changed rows it leaves out follow in
  // row order, as when a document carries no journal at all.
  std::vector<bool> journaled(table.rows.size(), false);
  for (const ojson& change : journal) {
    if (!change.is_object()) fail(at, "journal entry is not an object");
    const std::int64_t change_tab =
        integer_member(member(change, "TabID", at), "TabID", INT32_MAX, at);
    at.row_id = integer_member(member(change, "RowID", at), "RowID", INT64_MAX, at);
    // A journal entry must name this table's TabID, since the document holds no other table.
    if (change_tab != tab_id)
      fail(at, "journal entry for TabID " + std::to_string(change_tab) +
                   ", which is not in the document");
    auto found = by_row_id.find(at.row_id);
    if (found == by_row_id.end()) fail(at, "journal entry for a row that is not in the table");
    // Each journal entry must name a changed row, and may name it only once.
    if (table.rows[found->second].state == RowState::Unchanged)
      fail(at, "journal entry for an unchanged row");
    if (journaled[found->second]) fail(at, "row appears twice in the journal");
    journaled[found->second] = true;
    table.changes.push_back(found->second);
  }
  // Changed rows the journal leaves out are appended in row order, as table_to_json does when
  // writing.
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].state != RowState::Unchanged && !journaled[r]) table.changes.push_back(r);
  return table;
}

}  // namespace codec_detail

// Follows FDBS, then Manager, then TableList, and requires exactly one table. UpdatesJournal and
// its Changes are optional; when either is absent or null, the static empty array stands in as the
// journal.
Table codec_detail::table_from_document(const ojson& document, const CodecLimits& limits,
                                        StreamedRows* streamed) {
  const Place at;
  if (!document.is_object()) fail(at, "document is not a JSON object");
  const ojson& fdbs = object_member(document, "FDBS", at);
  const ojson& manager = object_member(fdbs, "Manager", at);
  const ojson& tables = array_member(manager, "TableList", at);
  if (tables.size() != 1)
    fail(at, "document holds " + std::to_string(tables.size()) + " tables instead of one");
  static const ojson kNoChanges = ojson::array();
  const ojson* changes = &kNoChanges;
  if (auto j = manager.find("UpdatesJournal"); j != manager.end() && !j->is_null()) {
    if (!j->is_object()) fail(at, "\"UpdatesJournal\" is not an object");
    if (auto c = j->find("Changes"); c != j->end() && !c->is_null()) {
      if (!c->is_array()) fail(at, "\"Changes\" is not an array");
      changes = &*c;
    }
  }
  return table_from_object(tables.front(), *changes, limits, streamed);
}

// Passing no StreamedRows makes table_from_object read RowList from the document itself.
Table table_from_json(const ojson& document, const CodecLimits& limits) {
  return table_from_document(document, limits, nullptr);
}

// The nesting depth is measured on the raw text before parsing, so a deeply nested document is
// refused without being parsed. Parser errors become BadArgument with the parser's message.
ojson parse_table_json(std::string_view text, const CodecLimits& limits) {
  if (json_nesting_depth(text, limits.max_json_depth) > limits.max_json_depth)
    throw Error("Encoded table: JSON nested deeper than " + std::to_string(limits.max_json_depth) +
                    " levels",
                ErrorKind::BadArgument);
  try {
    return ojson::parse(text);
  } catch (const ojson::exception& e) {
    throw Error(std::string("Encoded table: not a JSON document (") + e.what() + ")",
                ErrorKind::BadArgument);
  }
}

// The Base64 text is decoded, then inflated with the size cap from limits. The inflated size is
// reported when inflated_bytes is not null, so callers can add up the sizes of several change
// sets.
Table decode_table(std::string_view text, const CodecLimits& limits, std::size_t* inflated_bytes) {
  const std::string document = zlib_inflate(base64_decode(text), limits.max_inflated_bytes);
  if (inflated_bytes) *inflated_bytes = document.size();
  // Change sets of thousands of rows are read as they stream by; a document
  // the streaming reader does not take is read whole, which also words the
  // error when it is faulty.
  if (auto table = decode_table_streaming(document, limits)) return std::move(*table);
  return table_from_json(parse_table_json(document, limits), limits);
}

}  // namespace frame
