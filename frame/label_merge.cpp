// Label merge: template body plus data rows to label text, and the result
// table that carries the labels.
#include "frame/label_merge.h"

#include <algorithm>

#include "db/ascii_case.h"
#include "frame/error.h"
#include "frame/regional.h"

namespace frame {

namespace {

std::string value_text(const db::Value& value, const RegionalSettings& regional) {
  if (value.is_null()) return {};
  if (value.is_integer()) return std::to_string(value.integer());
  if (value.is_decimal()) return format_number(value.decimal(), regional);
  if (value.is_datetime()) return format_datetime(value.datetime(), regional);
  if (value.is_blob()) return value.blob().bytes;
  return value.text();
}

void check_size(std::size_t size) {
  if (size > kMaxLabelBytes)
    throw Error("Etiqueta excede o tamanho máximo de " + std::to_string(kMaxLabelBytes) + " bytes",
                ErrorKind::BadArgument);
}

// Replaces every "<<name>>" (any letter case) in text by the value's text,
// scanning the text once: inserted values are not searched again for the same
// name. The value is formatted only when its placeholder occurs.
void replace_placeholder(std::string& text, std::string_view name, const db::Value& value,
                         const RegionalSettings& regional) {
  const std::size_t span = name.size() + 4;
  std::string out;
  std::string shown;
  bool found = false;
  std::size_t copied = 0;
  for (std::size_t at = text.find("<<"); at != std::string::npos; at = text.find("<<", at)) {
    if (text.size() - at >= span && text.compare(at + 2 + name.size(), 2, ">>") == 0 &&
        db::iequals(std::string_view(text).substr(at + 2, name.size()), name)) {
      if (!found) {
        shown = value_text(value, regional);
        out.reserve(text.size() + shown.size());
        found = true;
      }
      out.append(text, copied, at - copied);
      out.append(shown);
      check_size(out.size());
      at += span;
      copied = at;
    } else {
      ++at;  // "<<<NAME>>": the placeholder may begin at the next '<'
    }
  }
  if (!found) return;
  out.append(text, copied, std::string::npos);
  check_size(out.size());
  text = std::move(out);
}

}  // namespace

std::string merge_label(std::string_view body, const Table& data, const Row& row,
                        const RegionalSettings& regional) {
  std::string text(body);
  check_size(text.size());
  const std::size_t columns = std::min(data.fields.size(), row.current.size());
  for (std::size_t i = 0; i < columns; ++i) {
    if (text.find("<<") == std::string::npos) break;  // nothing left to fill
    replace_placeholder(text, data.fields[i].name, row.current[i], regional);
  }
  return text;
}

std::vector<std::string> merge_labels(std::string_view body, const Table& data, LabelRows rows,
                                      const RegionalSettings& regional, LineBreaks breaks) {
  std::vector<std::string> labels;
  const auto finish = [&](std::string label) {
    labels.push_back(breaks == LineBreaks::CrLf ? crlf_line_breaks(label) : std::move(label));
  };
  switch (rows) {
    case LabelRows::EachRow:
      labels.reserve(data.rows.size());
      for (const Row& row : data.rows) finish(merge_label(body, data, row, regional));
      break;
    case LabelRows::FirstRow:
      if (!data.rows.empty()) {
        finish(merge_label(body, data, data.rows.front(), regional));
      } else {
        // No data: the query's own placeholders print empty, any other stays.
        Row empty;
        empty.current.resize(data.fields.size());
        finish(merge_label(body, data, empty, regional));
      }
      break;
    case LabelRows::FirstRowRepeated:
      if (!data.rows.empty()) {
        finish(merge_label(body, data, data.rows.front(), regional));
        labels.resize(data.rows.size(), labels.front());
      }
      break;
  }
  return labels;
}

std::string crlf_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

Table label_result_table(std::vector<std::string> labels) {
  Table table;
  table.name = "tResultZPL";
  Field field;
  field.name = "TEXTO_ZPL";
  field.type = db::DataType::Text;
  field.base = false;
  // Bytes, not characters: a UTF-8 label never has more characters than
  // bytes, so the size holds whether a reader counts one or the other.
  std::size_t longest = 4000;
  for (const std::string& label : labels) longest = std::max(longest, label.size());
  field.size = static_cast<int>(std::min<std::size_t>(longest, kMaxLabelBytes));
  table.fields.push_back(std::move(field));
  table.rows.reserve(labels.size());
  for (std::string& label : labels) table.add_row({db::Value(std::move(label))});
  return table;
}

}  // namespace frame
