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

// A label being merged and the offset of every "<<" in it, so that a
// column's pass visits only the places where a placeholder can begin.
struct Draft {
  std::string text;
  std::vector<std::size_t> opens;
};

void find_opens(std::string_view text, std::vector<std::size_t>& opens) {
  for (std::size_t at = text.find("<<"); at != std::string_view::npos; at = text.find("<<", at + 1))
    opens.push_back(at);
}

bool placeholder_at(std::string_view text, std::size_t at, std::string_view name) {
  return text.size() - at >= name.size() + 4 && text.substr(at, 2) == "<<" &&
         text.substr(at + 2 + name.size(), 2) == ">>" &&
         db::iequals(text.substr(at + 2, name.size()), name);
}

// Appends a piece of text whose own "<<" offsets are given, noting the "<<"
// the join may form with the text before it.
void append_piece(Draft& out, std::string_view piece, const std::vector<std::size_t>& piece_opens) {
  const std::size_t base = out.text.size();
  if (base > 0 && !piece.empty() && out.text.back() == '<' && piece.front() == '<')
    out.opens.push_back(base - 1);
  out.text.append(piece);
  check_size(out.text.size());
  for (std::size_t offset : piece_opens) out.opens.push_back(base + offset);
}

// Replaces every "<<name>>" (any letter case) in the draft by the value's
// text, in one scan: inserted values are not searched again for the same
// name. The value is formatted only when its placeholder occurs. scratch is
// the buffer the result is built in, swapped with the draft at the end.
void replace_placeholder(Draft& draft, Draft& scratch, std::string_view name,
                         const db::Value& value, const RegionalSettings& regional) {
  const std::string_view text = draft.text;
  const std::vector<std::size_t>& opens = draft.opens;
  std::string shown;
  std::vector<std::size_t> shown_opens;
  std::vector<std::size_t> segment_opens;
  bool found = false;
  std::size_t copied = 0;  // text before this offset is in scratch
  std::size_t next = 0;    // first entry of opens not yet carried over
  // The text from copied up to end, with the "<<" that lie wholly inside it.
  const auto copy_segment = [&](std::size_t end) {
    segment_opens.clear();
    for (; next < opens.size() && opens[next] < end; ++next) {
      if (opens[next] >= copied && opens[next] + 1 < end)
        segment_opens.push_back(opens[next] - copied);
    }
    append_piece(scratch, text.substr(copied, end - copied), segment_opens);
  };
  for (std::size_t at : opens) {
    if (at < copied || !placeholder_at(text, at, name)) continue;
    if (!found) {
      found = true;
      shown = value_text(value, regional);
      find_opens(shown, shown_opens);
      scratch.text.clear();
      scratch.opens.clear();
    }
    copy_segment(at);
    append_piece(scratch, shown, shown_opens);
    copied = at + name.size() + 4;
  }
  if (!found) return;
  copy_segment(text.size());
  std::swap(draft, scratch);
}

}  // namespace

std::string merge_label(std::string_view body, const Table& data, const Row& row,
                        const RegionalSettings& regional) {
  check_size(body.size());
  Draft draft{std::string(body), {}};
  find_opens(draft.text, draft.opens);
  Draft scratch;
  const std::size_t columns = std::min(data.fields.size(), row.current.size());
  for (std::size_t i = 0; i < columns && !draft.opens.empty(); ++i)
    replace_placeholder(draft, scratch, data.fields[i].name, row.current[i], regional);
  return std::move(draft.text);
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

}  // namespace frame
