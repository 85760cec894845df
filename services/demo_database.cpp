// Builds the demo plant database: the objects of schema/ and the seed rows of
// schema/demo/, loaded together by the database build so that the seed goes
// through the same dialect layer and lands in the same transaction.
#include "services/demo_database.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "db/build_database.h"
#include "db/connection.h"

#ifndef TARVOS_SCHEMA_DIR_DEFAULT
#error "TARVOS_SCHEMA_DIR_DEFAULT must name the source tree's schema/ folder"
#endif

namespace services {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAlias = "DEMO";

// Sequences whose values the server draws for rows the seed also holds: each
// is advanced past the largest seeded value, so that the first id the server
// draws is a new one.
struct SeededSequence {
  const char* sequence;
  const char* largest;  // statement yielding the largest seeded value
};
constexpr SeededSequence kSeededSequences[] = {
    {"zenda_pcp.sq_lote_entrada", "SELECT MAX(id_lote_entrada) FROM zenda_pcp.lote_entrada"},
    {"zenda_pcp.sq_pallet", "SELECT MAX(id_pallet) FROM zenda_pcp.pallet"},
    {"zenda_pcp.sq_numero_caixa",
     "SELECT MAX(TO_NUMBER(numero_caixa)) FROM zenda_pcp.lote_entrada"},
    {"zenda_pec.sq_historico_anomalia",
     "SELECT MAX(id_historico_anomalia) FROM zenda_pec.historico_anomalia"},
    {"zenda_pcp.sq_quarteio", "SELECT MAX(id_quarteio) FROM zenda_pcp.quarteio"},
};

// A scratch copy of schema/ with the demo seed files placed beside system.sql
// (a file at the top of the folder belongs to no plant schema), removed with
// the object.
class StagedSchema {
 public:
  explicit StagedSchema(const fs::path& schema) {
    std::string pattern = (fs::temp_directory_path() / "tarvos-demo-schema-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a folder like " + pattern);
    folder_ = pattern;
    for (const auto& entry : fs::directory_iterator(schema)) {
      if (entry.path().filename() == "demo") continue;
      fs::copy(entry.path(), folder_ / entry.path().filename(), fs::copy_options::recursive);
    }
    const fs::path demo = schema / "demo";
    if (!fs::is_directory(demo))
      throw std::runtime_error("The demo seed folder " + demo.string() + " does not exist");
    for (const auto& entry : fs::directory_iterator(demo)) {
      if (entry.is_regular_file() && entry.path().extension() == ".sql")
        fs::copy_file(entry.path(), folder_ / ("demo_" + entry.path().filename().string()));
    }
  }
  ~StagedSchema() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  StagedSchema(const StagedSchema&) = delete;
  StagedSchema& operator=(const StagedSchema&) = delete;

  std::string path() const { return folder_.string(); }

 private:
  fs::path folder_;
};

std::unique_ptr<db::Connection> connect_demo(const std::string& path) {
  db::Directory directory;
  directory.aliases[kAlias] = path;
  return db::connect({kAlias, kDemoUser, kDemoPassword}, directory);
}

long long count(db::Connection& connection, const char* sql) {
  const db::ResultSet rs = connection.query(sql);
  if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].is_null()) return 0;
  return rs.rows[0][0].as_integer();
}

}  // namespace

std::string schema_folder() {
  if (const char* dir = std::getenv("TARVOS_SCHEMA_DIR"); dir != nullptr && *dir != '\0')
    return dir;
  return TARVOS_SCHEMA_DIR_DEFAULT;
}

void create_demo_database(const std::string& path) {
  if (path.empty()) throw std::runtime_error("No path given for the demo database");
  for (const std::string& file : {path, path + ".sequences"}) {
    if (fs::exists(file))
      throw std::runtime_error("The file " + file +
                               " already exists; the demo database is only created in a new file");
  }
  const std::string schema = schema_folder();
  if (!fs::is_directory(schema))
    throw std::runtime_error("The schema folder " + schema +
                             " does not exist (set TARVOS_SCHEMA_DIR to the schema/ folder)");

  db::BuildOptions options;
  options.users = {{kDemoUser, kDemoPassword},
                   {kDemoSlaughterOperator, kDemoSlaughterPassword},
                   {kDemoShippingOperator, kDemoShippingPassword}};
  {
    const StagedSchema staged(schema);
    db::build_database(path, staged.path(), options);
  }

  auto connection = connect_demo(path);
  // Seed ids may be large (each area seeds in a range of its own): the
  // sequence is moved on at once rather than drawn value by value.
  for (const SeededSequence& s : kSeededSequences)
    db::advance_sequence_past(path, s.sequence, count(*connection, s.largest));
}

DemoDatabaseSummary summarize_demo_database(const std::string& path) {
  auto c = connect_demo(path);
  DemoDatabaseSummary s;
  s.companies = count(*c, "SELECT COUNT(*) FROM zenda.empresas_permitidas WHERE usuario = USER");
  s.carcasses_today =
      count(*c, "SELECT COUNT(*) FROM zenda_pec.registro_abate WHERE data_abate = TRUNC(SYSDATE)");
  s.carcasses_total = count(*c, "SELECT COUNT(*) FROM zenda_pec.registro_abate");
  s.pallets = count(*c, "SELECT COUNT(*) FROM zenda_pcp.pallet");
  s.live_boxes = count(*c,
                       "SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE NVL(expedido, 0) = 0 "
                       "AND NVL(cancelado, 0) = 0 AND id_item_pedido_lote IS NULL");
  s.shipped_boxes =
      count(*c, "SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE NVL(expedido, 0) = 1");
  return s;
}

}  // namespace services
