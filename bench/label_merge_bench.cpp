// Label merge speed: a 3 KB ZPL body with 40 placeholders filled from a
// 40-column row (ids, weights, texts, dates), next to a plain copy of the
// same body, the floor any merge pays.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

#include "frame/label_merge.h"

namespace {

struct Template {
  std::string body;
  frame::Table data;
};

Template carcass_label() {
  Template t;
  std::vector<db::Value> row;
  for (int c = 0; c < 40; ++c) {
    const std::string name = "CAMPO_" + std::to_string(c);
    t.data.fields.push_back({.name = name});
    switch (c % 4) {
      case 0:
        row.emplace_back(std::int64_t{1000000} + c);
        break;
      case 1:
        row.emplace_back(123.456 + c);
        break;
      case 2:
        row.emplace_back("TEXTO DO CAMPO " + std::to_string(c));
        break;
      default:
        row.emplace_back(db::DateTime::from_parts(2026, 3, 9, 7, 5, c));
    }
    // Placeholders in lower case, as template authors often write them.
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    t.body += "^FO" + std::to_string(20 + c) + ",40^A0N,28,28^FD<<" + lower + ">>^FS\n";
  }
  while (t.body.size() < 3072) t.body += "^FO10,10^GB780,2,2^FS\n";
  t.data.add_row(std::move(row));
  return t;
}

void BM_MergeLabel(benchmark::State& state) {
  const Template t = carcass_label();
  const frame::RegionalSettings br;
  for (auto _ : state) {
    auto labels = frame::merge_labels(t.body, t.data, frame::LabelRows::EachRow, br);
    benchmark::DoNotOptimize(labels);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeLabel);

void BM_CopyBody(benchmark::State& state) {
  const Template t = carcass_label();
  for (auto _ : state) {
    std::vector<std::string> labels{t.body};
    benchmark::DoNotOptimize(labels);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyBody);

}  // namespace

BENCHMARK_MAIN();
