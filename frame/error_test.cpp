// What the log may say about a failure: its kind and database code only.
#include "frame/error.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "db/error.h"

namespace {

using frame::ErrorKind;

TEST(FailureSummary, KindAndDatabaseCodeOfEachFailure) {
  using Db = db::Error::Kind;
  // Each case pairs a raised failure with the kind and the database code expected of it.
  struct Case {
    std::string id;
    std::exception_ptr failure;
    ErrorKind kind;
    std::string code;
  };
  // Holding each case as an exception_ptr lets frame, database, standard and JSON exceptions share
  // one array.
  const auto raised = [](auto e) { return std::make_exception_ptr(e); };
  const Case cases[] = {
      {"operator message", raised(frame::Error("Crachá não encontrado", ErrorKind::NotFound)),
       ErrorKind::NotFound, ""},
      {"default kind", raised(frame::Error("Data do Crachá é inválida")), ErrorKind::Conflict, ""},
      {"change set failure",
       raised(frame::Error("ORA-02291: integrity constraint violated", ErrorKind::Database)),
       ErrorKind::Database, "ORA-02291"},
      {"database", raised(db::Error(Db::Database, "ORA-00942: table or view does not exist", 942)),
       ErrorKind::Database, "ORA-00942"},
      {"block", raised(db::Error(Db::Database, "PLS-00201: identifier 'X' must be declared")),
       ErrorKind::Database, "PLS-00201"},
      {"logon", raised(db::Error(Db::Connect, "ORA-01017: invalid username/password", 1017)),
       ErrorKind::Database, "ORA-01017"},
      {"busy", raised(db::Error(Db::Busy, "The database is busy", 5)), ErrorKind::DatabaseBusy,
       "5"},
      {"conversion", raised(db::Error(Db::Conversion, "ORA-01722: invalid number")),
       ErrorKind::BadArgument, "ORA-01722"},
      // Only a whole code at the start is a code: not text that looks like one.
      {"not a code", raised(frame::Error("ORA-1: x")), ErrorKind::Conflict, ""},
      {"longer number", raised(frame::Error("ORA-123456: x")), ErrorKind::Conflict, ""},
      {"lower case", raised(frame::Error("ora-00942: x")), ErrorKind::Conflict, ""},
      {"library", raised(std::runtime_error("ORA-00942 somewhere")), ErrorKind::Internal, ""},
      {"json",
       [] {
         // A real JSON library exception, from a number read as a string.
         try {
           (void)nlohmann::json(1).get<std::string>();
         } catch (...) {
           return std::current_exception();
         }
         return std::exception_ptr();
       }(),
       ErrorKind::Internal, ""},
  };
  for (const Case& c : cases) {
    try {
      // Rethrowing lets summarize see each failure's dynamic type through a std::exception
      // reference.
      std::rethrow_exception(c.failure);
    } catch (const std::exception& e) {
      const frame::FailureSummary s = frame::summarize(e);
      // Kinds are compared by their log names, so a mismatch prints readable text.
      EXPECT_EQ(frame::kind_name(s.kind), std::string(frame::kind_name(c.kind))) << c.id;
      // In the busy case the code "5" is the driver's number, since its message opens with no
      // code; in the database case the leading "ORA-00942" wins over 942.
      EXPECT_EQ(s.database_code, c.code) << c.id;
    }
  }
}

}  // namespace
