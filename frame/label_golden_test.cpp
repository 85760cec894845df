// Label operations against golden label files: each case of
// frame/label_golden/*.case seeds templates and data into a fresh test plant
// database, reads a template, binds its query, merges in a scope, and every
// label must equal its file <case>.<n>.zpl byte for byte. A case is
//
//   === case <id>: <what it shows>
//   --- seed                     SQL statements, each ending in ";"
//   --- run                      one step per line:
//   template <number> body|first-body|status
//   body-file <file>             the template's body read from a file
//   marker <text>                replaced by a blank in the statement
//   bind <name> <type> <value>   type: text, number, date (regional), null
//   bind-if-present <name> <type> <value>
//   bind-first <type> <value>
//   declare-all-text
//   bind-from-row <select ...>   parameters from that statement's first row
//   rows each|first|repeated     the scope (default each)
//   per-key <type> <key> <key>...  the query rerun per key instead
//   breaks crlf
//   --- expect                   one of: "labels <n>", "no template",
//                                "error <message>", "status <ativo> <novo>"
//
// TARVOS_WRITE_GOLDEN=1 writes the labels produced as the golden files (to
// be read over by eye before they are committed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/connection.h"
#include "frame/error.h"
#include "frame/labels.h"
#include "frame/query.h"
#include "frame/regional.h"
#include "frame/settings.h"
#include "frame/table.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

// A table of typed values for the cases' data queries; the plant's own
// tables would tie the cases to columns other modules change.
const std::map<std::string, std::string> kExtraSchema = {
    {"zenda_ven/etiqueta_teste.sql",
     "CREATE TABLE zenda_ven.etiqueta_teste (\n"
     "  ID NUMBER(10) NOT NULL,\n"
     "  CHAVE VARCHAR2(20),\n"
     "  TEXTO VARCHAR2(4000),\n"
     "  PESO NUMBER(12,3),\n"
     "  QUANTIDADE NUMBER(10),\n"
     "  DATA DATE,\n"
     "  CONSTRAINT PK_ETIQUETA_TESTE PRIMARY KEY (ID));\n"}};

fs::path golden_folder() {
  if (const char* dir = std::getenv("TARVOS_SOURCE_DIR"))
    return fs::path(dir) / "frame" / "label_golden";
  return fs::path(__FILE__).parent_path() / "label_golden";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GoldenCase {
  std::string id;
  std::string file;
  int line = 0;
  std::string seed;
  std::vector<std::string> steps;
  std::string expect;
};

std::vector<GoldenCase> parse(const std::string& text, const std::string& file) {
  std::vector<GoldenCase> cases;
  std::istringstream in(text);
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("=== case ", 0) == 0) {
      GoldenCase c;
      c.id = line.substr(9, line.find(':') - 9);
      c.file = file;
      c.line = number;
      cases.push_back(std::move(c));
      section.clear();
    } else if (line.rfind("--- ", 0) == 0) {
      section = line.substr(4);
    } else if (line.empty() || line[0] == '#' || cases.empty()) {
      continue;
    } else if (section == "seed") {
      cases.back().seed += line + "\n";
    } else if (section == "run") {
      cases.back().steps.push_back(line);
    } else if (section == "expect") {
      cases.back().expect = line;
    } else {
      throw std::runtime_error(file + ":" + std::to_string(number) + ": line outside a section");
    }
  }
  return cases;
}

// "<word> rest of line"
std::pair<std::string, std::string> split(const std::string& s) {
  const auto blank = s.find(' ');
  if (blank == std::string::npos) return {s, ""};
  return {s.substr(0, blank), s.substr(blank + 1)};
}

db::Value typed(const std::string& type, const std::string& text,
                const frame::RegionalSettings& regional) {
  if (type == "null") return db::Value();
  if (type == "text") return db::Value(text);
  if (type == "date") return db::Value(frame::date_argument(text, regional));
  if (type == "number") {
    const double n = frame::parse_number(text, regional).value();
    if (n == static_cast<double>(static_cast<std::int64_t>(n)))
      return db::Value(static_cast<std::int64_t>(n));
    return db::Value(n);
  }
  throw std::runtime_error("unknown value type " + type);
}

// Runs a case; its labels, or throws what the operation would raise.
struct Outcome {
  bool found = false;
  frame::LabelTemplate layout;
  std::vector<std::string> labels;
};

Outcome run_case(db::Connection& db, const GoldenCase& c) {
  const frame::RegionalSettings regional;
  Outcome out;
  std::optional<frame::LabelQuery> data;
  std::string marker;
  frame::LabelRows rows = frame::LabelRows::EachRow;
  frame::LineBreaks breaks = frame::LineBreaks::AsWritten;
  std::optional<std::vector<db::Value>> keys;
  const auto query = [&]() -> frame::LabelQuery& {
    if (!data) data.emplace(out.layout.sql, marker);
    return *data;
  };
  for (const std::string& step : c.steps) {
    auto [verb, rest] = split(step);
    if (verb == "template") {
      auto [number, form] = split(rest);
      const auto columns = form == "first-body" ? frame::TemplateColumns::FirstBodyPresent
                           : form == "status"   ? frame::TemplateColumns::BodyAndStatus
                                                : frame::TemplateColumns::Body;
      auto layout = frame::read_label_template(db, std::string_view(number), columns);
      if (!layout) return out;
      out.found = true;
      out.layout = std::move(*layout);
    } else if (verb == "body-file") {
      out.layout.body = read_file(golden_folder() / rest);
    } else if (verb == "marker") {
      marker = rest;
    } else if (verb == "bind" || verb == "bind-if-present") {
      auto [name, typed_value] = split(rest);
      auto [type, value] = split(typed_value);
      if (verb == "bind")
        query().bind(name, typed(type, value, regional));
      else
        query().bind_if_present(name, typed(type, value, regional));
    } else if (verb == "bind-first") {
      auto [type, value] = split(rest);
      query().bind_first(typed(type, value, regional));
    } else if (verb == "declare-all-text") {
      query().declare_all_as_text();
    } else if (verb == "bind-from-row") {
      static const frame::QueryDef source{.name = "tOrigem", .sql = {}};
      const frame::Table row = frame::to_table(source, db.query(rest));
      query().bind_from_row(row, row.rows.at(0));
    } else if (verb == "rows") {
      rows = rest == "first"      ? frame::LabelRows::FirstRow
             : rest == "repeated" ? frame::LabelRows::FirstRowRepeated
                                  : frame::LabelRows::EachRow;
    } else if (verb == "per-key") {
      auto [type, list] = split(rest);
      keys.emplace();
      std::istringstream words(list);
      for (std::string key; words >> key;) keys->push_back(typed(type, key, regional));
    } else if (verb == "breaks") {
      breaks = rest == "crlf" ? frame::LineBreaks::CrLf : frame::LineBreaks::AsWritten;
    } else {
      throw std::runtime_error("unknown step " + verb);
    }
  }
  if (!out.found) return out;
  query();
  out.labels = keys ? frame::merge_template_per_key(db, out.layout, *data, *keys, regional, breaks)
                    : frame::merge_template(db, out.layout, *data, rows, regional, breaks);
  return out;
}

std::vector<std::string> check(const GoldenCase& c) {
  std::vector<std::string> problems;
  test_support::TestDatabase database(kExtraSchema);
  auto db = database.connect();
  if (!c.seed.empty()) test_support::run_sql(*db, c.seed);
  auto [kind, detail] = split(c.expect);
  Outcome out;
  try {
    out = run_case(*db, c);
  } catch (const std::exception& e) {
    if (kind == "error" && frame::message_of(e) == detail) return problems;
    problems.push_back("raised: " + frame::message_of(e));
    return problems;
  }
  if (kind == "error") {
    problems.push_back("no error; expected " + detail);
  } else if (kind == "no") {
    if (out.found) problems.push_back("a template was found");
  } else if (kind == "status") {
    const std::string got =
        std::string(out.layout.active ? "1" : "0") + " " + (out.layout.current_format ? "1" : "0");
    if (got != detail) problems.push_back("status " + got);
  } else if (kind == "labels") {
    const std::size_t expected = std::stoul(detail);
    if (!out.found) problems.push_back("no template found");
    if (out.labels.size() != expected)
      problems.push_back(std::to_string(out.labels.size()) + " labels, not " + detail);
    const bool write = std::getenv("TARVOS_WRITE_GOLDEN") != nullptr;
    for (std::size_t i = 0; i < out.labels.size() && i < expected; ++i) {
      const fs::path file = golden_folder() / (c.id + "." + std::to_string(i + 1) + ".zpl");
      if (write) std::ofstream(file, std::ios::binary) << out.labels[i];
      const std::string golden = read_file(file);
      if (golden != out.labels[i])
        problems.push_back("label " + std::to_string(i + 1) + " differs from " +
                           file.filename().string() + ":\n" + out.labels[i]);
    }
  } else {
    problems.push_back("no expectation");
  }
  return problems;
}

TEST(LabelGolden, EveryCaseMatchesItsFiles) {
  std::vector<GoldenCase> cases;
  for (const auto& entry : fs::directory_iterator(golden_folder()))
    if (entry.path().extension() == ".case") {
      auto more = parse(read_file(entry.path()), entry.path().filename().string());
      cases.insert(cases.end(), more.begin(), more.end());
    }
  ASSERT_FALSE(cases.empty());
  for (const GoldenCase& c : cases)
    for (const std::string& problem : check(c))
      ADD_FAILURE() << c.file << ":" << c.line << " case " << c.id << ": " << problem;
}

}  // namespace
