// Kinds of failures and what of them the server log may show.
#include "frame/error.h"

#include <cctype>
#include <string_view>

#include "db/error.h"

namespace frame {

const char* kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::BadArgument:
      return "bad_argument";
    case ErrorKind::NotFound:
      return "not_found";
    case ErrorKind::Conflict:
      return "conflict";
    case ErrorKind::DatabaseBusy:
      return "database_busy";
    case ErrorKind::Database:
      return "database";
    case ErrorKind::Internal:
      return "internal";
  }
  return "internal";
}

namespace {

// The code an Oracle-style message opens with ("ORA-00942: ...", "PLS-00201:
// ..."): three capital letters, a dash and five digits. Empty otherwise.
std::string leading_code(std::string_view message) {
  if (message.size() < 9 || message[3] != '-') return {};
  for (std::size_t i = 0; i < 3; ++i)
    if (message[i] < 'A' || message[i] > 'Z') return {};
  for (std::size_t i = 4; i < 9; ++i)
    if (!std::isdigit(static_cast<unsigned char>(message[i]))) return {};
  if (message.size() > 9 && std::isdigit(static_cast<unsigned char>(message[9]))) return {};
  return std::string(message.substr(0, 9));
}

}  // namespace

FailureSummary summarize(const std::exception& failure) {
  FailureSummary summary;
  if (const auto* e = dynamic_cast<const Error*>(&failure)) {
    summary.kind = e->kind();
  } else if (const auto* d = dynamic_cast<const db::Error*>(&failure)) {
    switch (d->kind()) {
      case db::Error::Kind::Busy:
        summary.kind = ErrorKind::DatabaseBusy;
        break;
      case db::Error::Kind::Conversion:
        summary.kind = ErrorKind::BadArgument;
        break;
      default:
        summary.kind = ErrorKind::Database;
    }
    summary.database_code = leading_code(d->what());
    // Otherwise the driver's own number (an SQLite result code, say).
    if (summary.database_code.empty() && d->native_code() != 0)
      summary.database_code = std::to_string(d->native_code());
    return summary;
  } else {
    return summary;  // an exception of a library or the runtime: internal
  }
  // A frame error may carry a database message on (a failed change set).
  summary.database_code = leading_code(failure.what());
  return summary;
}

}  // namespace frame
