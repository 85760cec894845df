// The runner of service behaviour cases.
#include "tests/support/service_cases.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frame/table_list_codec.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace test_support {

namespace {

namespace fs = std::filesystem;

// Trims from the back first, so an all-blank string is emptied before the front scan starts; for
// example " \tab\r\n" gives "ab".
std::string trim(std::string s) {
  const auto blank = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && blank(s[b])) ++b;
  return s.substr(b);
}

// compare clamps the length to the size of s, so a prefix longer than s gives false instead of
// throwing.
bool starts_with(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Each part is trimmed, and empty parts are kept. For example, "a, ,b" split on "," gives "a", "",
// "b", and an empty input gives one empty part.
std::vector<std::string> split(const std::string& s, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = s.find(separator, start);
    // Once no separator is left, npos as the length takes the rest of the string as the last part.
    parts.push_back(
        trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) return parts;
    // Starts after the whole separator, so none of a multi-character separator such as " | " leaks
    // into the next part.
    start = at + separator.size();
  }
}

// Reads the file as raw bytes. It throws when the file cannot be opened, so a missing case or seed
// file stops run_case_folder instead of being read as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A NULL value becomes the text "null", which is how expected rows spell it.
std::string value_text(const db::Value& v) {
  return v.is_null() ? "null" : v.as_text();
}

// Compares the decoded result list with an "expect tables" section.
void compare_tables(const frame::TableList& list, const std::string& expected,
                    std::vector<std::string>& problems, const std::string& where) {
  std::istringstream lines(expected);
  std::string line;
  const frame::Table* table = nullptr;
  std::vector<int> columns;
  std::vector<std::string> names;
  std::size_t row = 0;
  std::string table_name;
  // Closes the current table. When the answer had that table, its row count must equal the number
  // of expected rows. For example, 3 rows answered against 2 listed gives "qCamara has 3 rows,
  // expected 2".
  const auto finish = [&] {
    if (table && row != table->rows.size())
      problems.push_back(where + ": " + table_name + " has " + std::to_string(table->rows.size()) +
                         " rows, expected " + std::to_string(row));
    table = nullptr;
  };
  // Tells header lines from row lines. A blank line sets it back to false, so the next non-blank
  // line is read as a new "name: COLUMN, ..." header.
  bool in_table = false;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty()) {
      finish();
      in_table = false;
      continue;
    }
    if (!in_table) {
      const auto colon = line.find(':');
      // A malformed header ends the comparison for this call, so any tables after it go unchecked.
      if (colon == std::string::npos) {
        problems.push_back(where + ": table header without ':': " + line);
        return;
      }
      table_name = trim(line.substr(0, colon));
      names = split(line.substr(colon + 1), ",");
      table = frame::find_table(list, table_name);
      in_table = true;
      row = 0;
      columns.clear();
      // A missing table is reported once. in_table stays true, so its row lines are skipped at the
      // check below until the next blank line, and finish reports nothing for it.
      if (!table) {
        problems.push_back(where + ": no table " + table_name + " in the answer");
        continue;
      }
      for (const auto& n : names) {
        // A negative index marks an unknown column. It is reported here once, and the row loop
        // skips it rather than reading with it.
        columns.push_back(table->field_index(n));
        if (columns.back() < 0) problems.push_back(where + ": " + table_name + " has no " + n);
      }
      continue;
    }
    if (!table) continue;
    // Values are split on " | " with its spaces, so a bare "|" inside a value stays whole. Each
    // value is trimmed, so leading or trailing spaces in a value cannot be expected.
    const auto values = split(line, " | ");
    // Expected rows past the end of the answer are counted but not compared, so finish reports
    // them as a row-count mismatch.
    if (row < table->rows.size()) {
      for (std::size_t c = 0; c < names.size() && c < columns.size(); ++c) {
        if (columns[c] < 0) continue;
        const std::string got =
            value_text(table->rows[row].current[static_cast<std::size_t>(columns[c])]);
        // A row line with fewer values than columns expects empty text for the missing ones.
        const std::string want = c < values.size() ? values[c] : "";
        if (got != want)
          problems.push_back(where + ": " + table_name + " row " + std::to_string(row + 1) + " " +
                             names[c] + " = " + got + ", expected " + want);
      }
    }
    ++row;
  }
  // Closes the last table as well, so the section needs no trailing blank line.
  finish();
}

// Falls back to the current directory when TARVOS_SOURCE_DIR is unset.
fs::path source_path(const std::string& relative) {
  const char* source = std::getenv("TARVOS_SOURCE_DIR");
  return fs::path(source ? source : ".") / relative;
}

}  // namespace

// Drops only the lines whose trimmed text starts with "--". A comment after a statement on the
// same line is kept with it.
std::string read_seed_file(const std::string& path) {
  std::istringstream lines(read_file(source_path(path)));
  std::string line, seed;
  while (std::getline(lines, line))
    if (!starts_with(trim(line), "--")) seed += line + "\n";
  return seed;
}

// target is the string that plain lines are appended to, or null when there is none. section holds
// the last section name, and only "call" gets special handling. Non-blank text with neither is an
// error.
std::vector<ServiceCase> parse_case_file(const std::string& text, const std::string& file) {
  std::vector<ServiceCase> cases;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::string section;  // "seed", "call", "body", "expect"
  std::string* target = nullptr;
  // number is raised before each line is handled, so messages carry 1-based line numbers.
  const auto fail = [&](const std::string& why) {
    throw std::runtime_error(file + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(lines, line)) {
    ++number;
    // Drops a trailing carriage return, so files with CRLF line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "#" in the first column is skipped in every section, including seed, body and expected
    // text.
    if (starts_with(line, "#")) continue;
    if (starts_with(line, "=== case ")) {
      ServiceCase c;
      // The head is the text after the 9 characters of "=== case ". For example, "abate.x: a
      // badge" gives id "abate.x" and title "a badge"; without a colon, the whole head is the id.
      const std::string head = line.substr(9);
      const auto colon = head.find(':');
      c.id = trim(head.substr(0, colon));
      c.title = colon == std::string::npos ? "" : trim(head.substr(colon + 1));
      c.file = file;
      if (c.id.empty()) fail("case without id");
      cases.push_back(std::move(c));
      // Clearing target makes any non-blank text between a case header and its first section an
      // error.
      section.clear();
      target = nullptr;
      continue;
    }
    if (starts_with(line, "--- ")) {
      if (cases.empty()) fail("section before the first \"=== case\"");
      ServiceCase& c = cases.back();
      const std::string name = trim(line.substr(4));
      if (name == "seed") {
        target = &c.seed;
      } else if (name == "call") {
        // The next line is where the call line usually sits, and failure messages quote it.
        c.calls.push_back(CaseCall{.line = number + 1});
        target = nullptr;
      } else if (name == "body" || starts_with(name, "expect ")) {
        // "--- body" and "--- expect" attach to the latest call of the case, so they must follow a
        // "--- call".
        if (c.calls.empty()) fail("\"" + name + "\" before a call");
        CaseCall& call = c.calls.back();
        if (name == "body") {
          target = &call.body;
        } else {
          // Skips the 7 characters of "expect ".
          const std::string kind = name.substr(7);
          if (kind == "error")
            call.expect = CaseCall::Expect::Error;
          else if (kind == "result")
            call.expect = CaseCall::Expect::Result;
          else if (kind == "tables")
            call.expect = CaseCall::Expect::Tables;
          else
            fail("unknown expectation " + kind);
          target = &call.expected;
        }
      } else {
        fail("unknown section " + name);
      }
      section = name;
      continue;
    }
    if (section == "call") {
      // Blank lines around the call line are allowed. Any second non-blank line fails at the verb
      // check below.
      if (trim(line).empty()) continue;
      CaseCall& call = cases.back().calls.back();
      if (!call.verb.empty()) fail("one call line per call section");
      // A single space separates the verb from the path, so the path itself must hold no spaces;
      // it is percent-encoded. Doubled spaces give an empty third part and fail.
      const auto parts = split(trim(line), " ");
      if (parts.size() != 2) fail("a call is \"VERB Class/Method/...\"");
      call.verb = parts[0];
      if (call.verb != "GET" && call.verb != "POST" && call.verb != "PUT" && call.verb != "DELETE")
        fail("the verb is GET, POST, PUT or DELETE");
      call.path = parts[1];
      continue;
    }
    // Every line, blank ones included, is kept with its newline. Blank lines are what end a table
    // in compare_tables.
    if (target) {
      *target += line;
      *target += "\n";
    } else if (!trim(line).empty()) {
      fail("text outside a section");
    }
  }
  // Catches a "--- call" section that never got its call line. The error names the case rather
  // than a line.
  for (const auto& c : cases)
    for (const auto& call : c.calls)
      if (call.verb.empty()) throw std::runtime_error(file + ": case " + c.id + ": empty call");
  return cases;
}

// Each case gets its own database copy, seeded with the folder seed and then the case seed. A
// server is pointed at that copy through kTestAlias, and all calls go through one keep-alive
// client.
std::vector<std::string> run_service_case(const frame::ServiceRegistry& registry,
                                          const ServiceCase& c, const std::string& folder_seed) {
  std::vector<std::string> problems;
  TestDatabase database;
  {
    auto connection = database.connect();
    if (!folder_seed.empty()) run_sql(*connection, folder_seed);
    if (!trim(c.seed).empty()) run_sql(*connection, c.seed);
  }
  TestServer server(registry, "[Server]\nDatabase=" + std::string(kTestAlias) + "\n[Databases]\n" +
                                  kTestAlias + "=" + database.path() + "\n");
  auto client = server.client(kTestUser, kTestPassword);
  httplib::Headers session;
  for (const auto& call : c.calls) {
    // Names the case id with the file and line of the call, so each failure leads back to its
    // case.
    const std::string where = c.id + " (" + c.file + ":" + std::to_string(call.line) + ")";
    const std::string path = "/datasnap/rest/" + call.path;
    // Picks the client method for the verb. Any verb other than POST, PUT or DELETE goes as GET,
    // but the parser lets only those four through.
    httplib::Result r = [&] {
      if (call.verb == "POST")
        return client->Post(path.c_str(), session, call.body, "application/json");
      if (call.verb == "PUT")
        return client->Put(path.c_str(), session, call.body, "application/json");
      if (call.verb == "DELETE") return client->Delete(path.c_str(), session);
      return client->Get(path.c_str(), session);
    }();
    // No Result means no answer arrived, for example a refused connection or a timeout. This is
    // recorded, and the remaining calls still run.
    if (!r) {
      problems.push_back(where + ": no answer to " + call.verb + " " + call.path);
      continue;
    }
    if (session.empty()) session = {{"Pragma", "dssession=" + session_of(r)}};
    // Parsing without exceptions turns a non-JSON body into a discarded value. The is_object
    // checks below then fail instead of throwing.
    const auto body = nlohmann::ordered_json::parse(r->body, nullptr, false);
    switch (call.expect) {
      case CaseCall::Expect::Error: {
        // For example, "500 Data inválida" is split at the first space into status "500" and
        // message "Data inválida". The message is compared with the "error" string when there is
        // one, and otherwise with the whole body.
        const std::string expected = trim(call.expected);
        const auto space = expected.find(' ');
        const std::string status = expected.substr(0, space);
        const std::string message = space == std::string::npos ? "" : expected.substr(space + 1);
        const std::string got_message =
            body.is_object() && body.contains("error") && body["error"].is_string()
                ? body["error"].get<std::string>()
                : r->body;
        if (std::to_string(r->status) != status || got_message != message)
          problems.push_back(where + ": answered " + std::to_string(r->status) + " " + got_message +
                             ", expected " + expected);
        break;
      }
      case CaseCall::Expect::Result: {
        const auto expected = nlohmann::ordered_json::parse(trim(call.expected), nullptr, false);
        // Any 2xx status is accepted here, while a tables expectation needs exactly 200.
        if (r->status / 100 != 2 || !body.is_object() || !body.contains("result") ||
            body["result"] != expected)
          problems.push_back(where + ": answered " + std::to_string(r->status) + " " + r->body +
                             ", expected result " + trim(call.expected));
        break;
      }
      case CaseCall::Expect::Tables: {
        // Only the first element of the "result" array is decoded as the table list. The body is
        // cut to 300 characters to keep the message short.
        if (r->status != 200 || !body.is_object() || !body.contains("result") ||
            !body["result"].is_array() || body["result"].empty()) {
          problems.push_back(where + ": answered " + std::to_string(r->status) + " " +
                             r->body.substr(0, 300) + ", expected tables");
          break;
        }
        try {
          const frame::TableList list =
              frame::table_list_from_json(body["result"][0], frame::CodecLimits{});
          compare_tables(list, call.expected, problems, where);
        } catch (const std::exception& e) {
          problems.push_back(where + ": the result list does not decode: " + e.what());
        }
        break;
      }
    }
  }
  return problems;
}

// The folder seed is read once and shared by every case. Files are sorted by path so cases run in
// a stable order. ADD_FAILURE records each mismatch without stopping the rest.
int run_case_folder(const frame::ServiceRegistry& registry, const std::string& folder) {
  const fs::path dir = source_path(folder);
  std::string seed;
  // seed.sql is optional. read_seed_file takes a path relative to the source root, so it gets
  // folder plus the file name rather than dir.
  if (fs::exists(dir / "seed.sql")) seed = read_seed_file(folder + "/seed.sql");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int count = 0;
  for (const auto& file : files) {
    // Messages carry the path relative to the source root instead of the absolute one.
    const std::string name = (fs::path(folder) / file.filename()).string();
    for (const auto& c : parse_case_file(read_file(file), name)) {
      ++count;
      for (const auto& problem : run_service_case(registry, c, seed)) ADD_FAILURE() << problem;
    }
  }
  return count;
}

}  // namespace test_support
