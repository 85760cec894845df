// The Oracle dialect layer of the test plant database: turns the Oracle SQL
// the service modules send into SQLite SQL, or into the steps of an anonymous
// block, or into a role change. Rules that need a function at run time
// target the functions registered by oracle_functions.h and by the driver
// (ORACLE_CONCAT, ORACLE_LISTAGG, ORACLE_NEXTVAL, ORACLE_CURRVAL).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace db::sqlite {

// A procedure or function stand-in: a short SQL body whose parameters are
// the routine's arguments. A function body is one SELECT of one column (or of
// rows, when used as TABLE(...)); a procedure body is a list of statements.
// Joins a parameter's name to its DEFAULT value text in the stored list.
inline constexpr char kDefaultMark = '\x1f';

struct Routine {
  std::string name;  // schema-qualified, lower case: "zenda_pcp.pkg_pallet.encerrar_pallet"
  bool function = false;
  std::vector<std::string> params;  // upper case, in call order
  // SQL text of each parameter's DEFAULT value; empty: the call must give it.
  std::vector<std::string> defaults;
  std::vector<std::string> body;  // Oracle SQL statements
};

// Fills a routine's parameters and defaults from their stored form
// ("NAME" or "NAME<kDefaultMark>default").
inline void set_stored_params(Routine& r, const std::vector<std::string>& stored) {
  r.params.clear();
  r.defaults.clear();
  for (const std::string& p : stored) {
    const std::size_t mark = p.find(kDefaultMark);
    r.params.push_back(p.substr(0, mark));
    r.defaults.push_back(mark == std::string::npos ? std::string() : p.substr(mark + 1));
  }
}

// What the dialect layer knows of the database it translates for.
struct Catalog {
  std::set<std::string> schemas;  // lower case
  std::map<std::string, Routine> routines;

  // The plant schemas every test plant database knows.
  static std::set<std::string> plant_schemas();
  bool is_schema(std::string_view name) const;  // any letter case
};

struct BlockStep {
  enum class Kind { Call, Commit, Rollback, Null };
  Kind kind = Kind::Null;
  std::string routine;   // Call: schema-qualified name, lower case
  std::string args_sql;  // Call: "SELECT arg1, arg2 FROM DUAL" in Oracle SQL; empty without args
};

struct Translation {
  enum class Kind { Statement, Block, SetRole };
  Kind kind = Kind::Statement;
  std::string sql;               // Statement: SQLite text
  std::vector<BlockStep> steps;  // Block (also a bare COMMIT or ROLLBACK statement)
  std::string role;              // SetRole: upper case
  std::string role_password;     // SetRole: as written; never logged
};

// Translates one Oracle statement (macros already substituted). `user` is
// what USER yields. Throws db::Error (Kind::Unsupported naming the construct
// for what the test plant database cannot run faithfully).
Translation translate(std::string_view sql, const Catalog& catalog, std::string_view user,
                      bool allow_semicolons = false);

}  // namespace db::sqlite
