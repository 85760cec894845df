// Table codec speed: encoding and decoding a result table of 10,000 rows by
// 20 mixed columns (ids, weights, texts, dates, some nulls), the size of a
// large shift report; and encoding the one-row, 29-column answer of a box
// label read, which terminals ask for at every scan.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "frame/table_codec.h"

namespace {

// Builds 20 columns that cycle through Integer, Decimal, Text and DateTime, then fills 10,000
// rows; only column 0 is marked as the key.
frame::Table shift_report() {
  frame::Table t;
  t.name = "tRelatorioTurno";
  const db::DataType types[] = {db::DataType::Integer, db::DataType::Decimal, db::DataType::Text,
                                db::DataType::DateTime};
  for (int c = 0; c < 20; ++c) {
    frame::Field f;
    f.name = "COLUNA_" + std::to_string(c);
    f.type = types[c % 4];
    // Text columns get size 60, and Decimal columns size 15 with scale 3; integer and date columns
    // keep size 0.
    f.size = f.type == db::DataType::Text ? 60 : f.type == db::DataType::Decimal ? 15 : 0;
    f.scale = f.type == db::DataType::Decimal ? 3 : 0;
    f.in_key = c == 0;
    t.fields.push_back(f);
  }
  const db::DateTime start = db::DateTime::from_parts(2026, 3, 2, 5, 0, 0);
  for (int r = 0; r < 10000; ++r) {
    std::vector<db::Value> row;
    for (int c = 0; c < 20; ++c) {
      // A null falls wherever row plus column is a multiple of 11, so it moves one column left on
      // each row: row 0 column 0, row 1 column 10, row 2 column 9.
      if ((r + c) % 11 == 0) {
        row.emplace_back();  // a null now and then
        continue;
      }
      switch (c % 4) {
        case 0:
          // Ids stay distinct across the whole table: row 3 column 4 gives 1000000 + 60 + 4 =
          // 1000064.
          row.emplace_back(std::int64_t{1000000} + r * 20 + c);
          break;
        case 1:
          row.emplace_back(r * 0.125 + c * 1.001);
          break;
        case 2:
          row.emplace_back("Meia carcaça " + std::to_string(r) + " lote " + std::to_string(c));
          break;
        case 3:
          // Each row adds one minute (1/1440 of a day) and each column a whole day, so row 60
          // column 3 lands three days and one hour after start.
          row.emplace_back(db::DateTime{start.julian_day + r / 1440.0 + c});
          break;
      }
    }
    t.add_row(std::move(row));
  }
  return t;
}

void BM_EncodeTable(benchmark::State& state) {
  const frame::Table table = shift_report();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = frame::encode_table(table);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["encoded_bytes"] = static_cast<double>(size);
  // The JSON dump is sized once, after the timed loop, so the codec's output can be compared with
  // JSON for the same table.
  state.counters["json_bytes"] = static_cast<double>(frame::table_to_json(table).dump().size());
  // Items are counted as rows, so the rate reads as rows per second.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EncodeTable)->Unit(benchmark::kMillisecond);

// A box label's stock picture: one row of 29 columns (ids, weights, names,
// dates, a few nulls), as a label read answers it.
frame::Table box_label() {
  frame::Table t;
  t.name = t.source_name = "tEtiquetaProduto";
  const db::DataType types[] = {db::DataType::Integer,  db::DataType::Text, db::DataType::Integer,
                                db::DataType::DateTime, db::DataType::Text, db::DataType::Decimal};
  std::vector<db::Value> row;
  for (int c = 0; c < 29; ++c) {
    frame::Field f;
    f.name = "COLUNA_ETIQUETA_" + std::to_string(c);
    // The six types cycle over 29 columns, and the value switch below follows the same cycle, so
    // each value matches its field's type.
    f.type = types[c % 6];
    f.size = f.type == db::DataType::Text ? 100 : f.type == db::DataType::Decimal ? 15 : 0;
    f.scale = f.type == db::DataType::Decimal ? 3 : 0;
    f.in_key = c == 0;
    t.fields.push_back(f);
    // The field is pushed before this check, so columns 6, 13, 20 and 27 still appear in the
    // header with a null value.
    if (c % 7 == 6) {
      row.emplace_back();
      continue;
    }
    switch (c % 6) {
      case 0:
      case 2:
        row.emplace_back(std::int64_t{1000150} + c);
        break;
      case 1:
      case 4:
        row.emplace_back("Dianteiro bovino resfriado " + std::to_string(c));
        break;
      case 3:
        // The minute follows the column, so column 3 holds 05:03 and column 9 holds 05:09.
        row.emplace_back(db::DateTime::from_parts(2026, 3, 2, 5, c, 0));
        break;
      case 5:
        row.emplace_back(18.25 + c);
        break;
    }
  }
  t.add_row(std::move(row));
  return t;
}

void BM_EncodeBoxLabel(benchmark::State& state) {
  const frame::Table table = box_label();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = frame::encode_table(table);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["encoded_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeBoxLabel)->Unit(benchmark::kMicrosecond);

void BM_DecodeTable(benchmark::State& state) {
  // The text is encoded once, outside the timed loop, so only decoding is measured.
  const std::string text = frame::encode_table(shift_report());
  for (auto _ : state) {
    frame::Table table = frame::decode_table(text, {});
    benchmark::DoNotOptimize(table.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DecodeTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
