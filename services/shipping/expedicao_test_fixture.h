// Test fixture of the receiving dock: the test plant database with the dock
// of services/shipping/cases/seed.sql, a server over it, receiving reads
// built as a terminal builds them, and the status line of an answer.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace expedicao_test {

using db::Value;

// A 40-character plant label: "0000", the box (10 digits), the plant code.
inline std::string label(const std::string& box, const std::string& plant = "01") {
  // For example, box "0000066304" gives "00000000066304", then "01", then 24 zeros. The total is
  // 40 only when the box has 10 characters and the plant 2.
  return "0000" + box + plant + std::string(24, '0');
}

// Today plus `days` (which may be negative), counted in julian days and written as dd/mm/yyyy.
inline std::string today_text(int days = 0) {
  const auto d = db::DateTime{db::DateTime::now().date_only().julian_day + days}.parts();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

// The status line's reason phrase as the terminal reads it (the server
// percent-encodes what a status line cannot carry).
inline std::string decoded_reason(const std::string& reason) {
  std::string out;
  for (std::size_t i = 0; i < reason.size(); ++i) {
    // A '%' needs two characters after it to be decoded. For example, "Layout%20X" becomes "Layout
    // X", while a '%' among the last two characters is kept as is.
    if (reason[i] == '%' && i + 2 < reason.size()) {
      out += static_cast<char>(std::stoi(reason.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += reason[i];
    }
  }
  return out;
}

// Each test gets a fresh test database, a server over it and a client with the test user.
class ExpedicaoTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the server already exists when the seed script
  // fills the database.
  ExpedicaoTest() {
    test_support::run_sql(*database.connect(),
                          test_support::read_seed_file("services/shipping/cases/seed.sql"));
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;

  void sql(const std::string& script) { test_support::run_sql(*database.connect(), script); }
  // Every call opens a new connection to the test database.
  std::vector<std::vector<Value>> rows(const std::string& query) {
    return database.connect()->query(query).rows;
  }
  // Reads the first column of the first row. `at` throws when the query returns no rows.
  std::int64_t count(const std::string& query) { return rows(query).at(0).at(0).as_integer(); }

  httplib::Result get(const std::string& path) {
    auto r = client->Get(("/datasnap/rest/TExpedicao/" + path).c_str(), session);
    keep_session(r);
    return r;
  }
  // Posts the change sets to the same ApplyChanges endpoint the terminal uses.
  httplib::Result post_reads(const frame::TableList& list) {
    auto r = client->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", session,
                          frame::delta_list_to_json(list, 1).dump(), "application/json");
    keep_session(r);
    return r;
  }

  // A receiving read as the dock terminal fills it, with `edits` applied.
  static frame::Table reads(const std::vector<std::map<std::string, Value>>& edited) {
    // Defaults for every column a read leaves out.
    const std::map<std::string, Value> base = {
        {"CODBAR", Value("")},
        {"ID_ITEM_RECEPCAO_PRODUTO", Value(0)},
        {"ID_RECEPCAO_PRODUTO", Value(2)},
        {"CODIGO_EMPRESA", Value(1)},
        {"TIPO_RECEPCAO", Value("C")},
        {"FORMA_ENTRADA", Value("L")},
        {"NUMERO_NOTA_ENTRADA", Value(5001)},
        {"USUARIO", Value("TARVOS")},
        {"NOME_TERMINAL", Value("DOCA01")},
        {"DATA_RECEPCIONADA", Value(db::DateTime::now().date_only())},
        {"ID_DESTINO_RECEPCAO_PRODUTO", Value(2)},
        {"CODIGO_ALMOXARIFADO", Value(20)},
        {"SEQUENCIAL_PRODUTO", Value(0)},
        {"SEQUENCIAL_PRODUTO_ORIGEM", Value(0)},
        {"SEQUENCIAL_PRODUTO_INFORMADO", Value(0)},
        {"POSSUI_COMPOSICAO", Value(0)},
        {"TIPO_ESTOQUE", Value(" ")},
        {"ID_TABELA_PCP", Value(0)},
        {"ID_PALLET", Value(0)},
        {"QTDE_VOLUME", Value(0)},
    };
    frame::Table t;
    t.name = "tItemRecebimento";
    std::vector<std::string> names;
    // Column names collect the base keys first, in the map's sorted order, then the keys of each
    // read in its own order, each name once. An empty `edited` gives a table with no columns.
    for (const auto& row : edited) {
      for (const auto& [k, v] : base)
        if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
      for (const auto& [k, v] : row)
        if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
    }
    for (const auto& n : names) {
      // Typed by the first value given for the column.
      db::DataType type = db::DataType::Unknown;
      for (const auto& row : edited) {
        auto it = row.find(n);
        const Value v = it != row.end() ? it->second : base.count(n) ? base.at(n) : Value();
        // A column takes the type of its first non-null value across the rows. A column that is
        // null in every row is sent as Text.
        if (type == db::DataType::Unknown && !v.is_null()) type = v.type();
      }
      t.fields.push_back(
          {.name = n, .type = type == db::DataType::Unknown ? db::DataType::Text : type});
    }
    // Each read becomes an inserted row with its own change index.
    for (const auto& row : edited) {
      frame::Row r;
      r.state = frame::RowState::Inserted;
      for (const auto& n : names) {
        auto it = row.find(n);
        r.current.push_back(it != row.end() ? it->second : base.count(n) ? base.at(n) : Value());
      }
      t.rows.push_back(std::move(r));
      t.changes.push_back(t.rows.size() - 1);
    }
    return t;
  }

  // Posts one read; answers the reason phrase of a refusal ("" when posted).
  std::string post_one(const std::map<std::string, Value>& read) {
    // Only one read is posted per call.
    auto r = post_reads({{"tItemRecebimento", reads({read})}});
    if (!r) return "no answer";
    if (r->status == 200) return "";
    // A refusal must come as status 500 with an empty JSON result and the UTF-8 JSON content type.
    // The reason itself travels in the status line.
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, R"({"result":[]})");
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    return decoded_reason(r->reason);
  }

 private:
  // Only the first answer sets the session, and every later request reuses it.
  void keep_session(const httplib::Result& r) {
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
  }
};

}  // namespace expedicao_test
