// The demo plant database: the test plant database of schema/ plus the demo
// seed rows of schema/demo/ (two companies, a slaughter day, chambers, stock),
// built by `tarvos --create-demo-db PATH` for trying the server by hand.
#pragma once

#include <string>

namespace services {

// Database users of the demo database (user name, password). Demo accounts
// only: a plant database never gets these.
inline constexpr const char* kDemoUser = "DEMO";
inline constexpr const char* kDemoPassword = "demo";
inline constexpr const char* kDemoSlaughterOperator = "ABATE";
inline constexpr const char* kDemoSlaughterPassword = "abate";
inline constexpr const char* kDemoShippingOperator = "EXPEDICAO";
inline constexpr const char* kDemoShippingPassword = "expedicao";

// The schema/ folder the database is built from: $TARVOS_SCHEMA_DIR when set,
// else the source tree's schema/ folder the program was compiled from.
std::string schema_folder();

// Builds the demo database at `path` (and its sequence file
// "<path>.sequences"). Throws std::runtime_error (db::Error for database
// failures) when `path` or its sequence file already exists, or when the
// schema folder cannot be found; never overwrites anything.
void create_demo_database(const std::string& path);

// What a demo database holds, counted from the database itself.
struct DemoDatabaseSummary {
  long long companies = 0;        // companies DEMO may work for
  long long carcasses_today = 0;  // carcass records of today's slaughter
  long long carcasses_total = 0;
  long long pallets = 0;
  long long live_boxes = 0;  // stock lots not shipped, cancelled or loaded
  long long shipped_boxes = 0;
};
DemoDatabaseSummary summarize_demo_database(const std::string& path);

}  // namespace services
