// Streaming reader of table storage documents. A change set of a thousand
// rows holds tens of thousands of values; building them as a JSON tree first
// costs several times what writing them to the database does. This reader
// builds the small parts of the document (columns, journal) as a tree and
// turns the rows into table rows as they stream by. Whatever it is unsure of
// it leaves to the whole-document reader, so both take and refuse the same
// documents with the same messages.
#include <nlohmann/json.hpp>

#include <memory>

#include "frame/error.h"
#include "frame/json_scanner.h"
#include "frame/table_codec_detail.h"

namespace frame {

namespace {

using ojson = nlohmann::ordered_json;
using namespace codec_detail;

// Thrown inside the parse: the document goes to the whole-document reader.
struct NotStreamable {};

class StreamingReader : public nlohmann::json_sax<ojson> {
 public:
  explicit StreamingReader(const CodecLimits& limits) : limits_(limits) {}

  ojson& document() { return root_; }
  StreamedRows& rows() { return rows_; }
  bool saw_rows() const { return saw_rows_; }

  bool null() override { return scalar(ojson(nullptr)); }
  bool boolean(bool v) override { return scalar(ojson(v)); }
  bool number_integer(number_integer_t v) override { return scalar(ojson(v)); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(ojson(v)); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(ojson(v)); }
  bool string(string_t& v) override { return scalar(ojson(std::move(v))); }
  bool binary(binary_t&) override { throw NotStreamable{}; }

  bool start_object(std::size_t) override {
    deeper();
    if (skip_ > 0) return ++skip_, true;
    switch (mode_) {
      case Mode::Tree:
        open(ojson::object());
        return true;
      case Mode::RowList:
        start_row();
        return true;
      case Mode::Row:
        if (member_ == Member::Original || member_ == Member::Current) {
          values_ = member_ == Member::Original ? &original_ : &current_;
          if (*values_) throw NotStreamable{};  // given twice
          values_->emplace(fields_.size());
          seen_.assign(fields_.size(), false);
          mode_ = Mode::Values;
        } else {
          skip_ = 1;  // a member the reader does not use
        }
        return true;
      case Mode::Values:
        throw NotStreamable{};
    }
    return true;
  }

  bool key(string_t& name) override {
    if (skip_ > 0) return true;
    switch (mode_) {
      case Mode::Tree:
        key_ = name;
        return true;
      case Mode::Row:
        member_ = name == "RowID"      ? Member::RowID
                  : name == "RowState" ? Member::RowState
                  : name == "Original" ? Member::Original
                  : name == "Current"  ? Member::Current
                                       : Member::Other;
        return true;
      case Mode::Values: {
        const auto found = index_.find(name);
        if (found == index_.end() || seen_[found->second]) throw NotStreamable{};
        seen_[found->second] = true;
        column_ = found->second;
        return true;
      }
      case Mode::RowList:
        break;
    }
    throw NotStreamable{};
  }

  bool end_object() override {
    --depth_;
    if (skip_ > 0) return --skip_, true;
    switch (mode_) {
      case Mode::Tree:
        close();
        return true;
      case Mode::Values:
        mode_ = Mode::Row;
        return true;
      case Mode::Row:
        end_row();
        mode_ = Mode::RowList;
        return true;
      case Mode::RowList:
        break;
    }
    throw NotStreamable{};
  }

  bool start_array(std::size_t) override {
    deeper();
    if (skip_ > 0) return ++skip_, true;
    if (mode_ == Mode::Row && member_ == Member::Other) return skip_ = 1, true;
    if (mode_ != Mode::Tree) throw NotStreamable{};
    if (key_ == "RowList" && at_table()) {
      start_rows();
      return true;
    }
    open(ojson::array());
    return true;
  }

  bool end_array() override {
    --depth_;
    if (skip_ > 0) return --skip_, true;
    if (mode_ == Mode::RowList) {
      mode_ = Mode::Tree;
      return true;
    }
    if (mode_ != Mode::Tree) throw NotStreamable{};
    close();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    throw NotStreamable{};
  }

 private:
  enum class Mode { Tree, RowList, Row, Values };
  enum class Member { RowID, RowState, Original, Current, Other };

  // Documents nested past the limit are refused by the whole-document reader.
  void deeper() {
    if (++depth_ > limits_.max_json_depth) throw NotStreamable{};
  }

  // --- the tree of everything but the rows

  void open(ojson container) {
    const bool in_object = !stack_.empty() && stack_.back()->is_object();
    stack_.push_back(place(std::move(container)));
    path_.push_back(in_object ? key_ : std::string());
  }
  void close() {
    stack_.pop_back();
    path_.pop_back();
  }
  ojson* place(ojson value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    ojson& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    ojson& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  // Inside FDBS.Manager.TableList[0], the one table of a document.
  bool at_table() const {
    return stack_.size() == 5 && path_[1] == "FDBS" && path_[2] == "Manager" &&
           path_[3] == "TableList" && stack_[3]->size() == 1 && stack_[4]->is_object();
  }

  bool scalar(ojson value) {
    if (skip_ > 0) return true;
    switch (mode_) {
      case Mode::Tree:
        place(std::move(value));
        return true;
      case Mode::Row:
        row_member(std::move(value));
        return true;
      case Mode::Values:
        try {
          (**values_)[column_] = value_from_json(value, fields_[column_].type, Place{});
        } catch (const Error&) {
          throw NotStreamable{};
        }
        return true;
      case Mode::RowList:
        break;
    }
    throw NotStreamable{};
  }

  // --- the rows

  void start_rows() {
    if (saw_rows_) throw NotStreamable{};
    saw_rows_ = true;
    const ojson& table = *stack_.back();
    const auto columns = table.find("ColumnList");
    if (columns == table.end() || !columns->is_array() || columns->size() > limits_.max_columns)
      throw NotStreamable{};
    try {
      for (const ojson& c : *columns) {
        fields_.push_back(column_from_json(c, Place{}));
        if (!index_.emplace(fields_.back().name, fields_.size() - 1).second) throw NotStreamable{};
      }
    } catch (const Error&) {
      throw NotStreamable{};
    }
    mode_ = Mode::RowList;
  }

  void start_row() {
    mode_ = Mode::Row;
    member_ = Member::Other;
    row_id_.reset();
    state_.reset();
    original_.reset();
    current_.reset();
  }

  void row_member(ojson value) {
    switch (member_) {
      case Member::RowID:
        if (row_id_ || !value.is_number_integer() ||
            (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) ||
            value.get<std::int64_t>() < 0)
          throw NotStreamable{};
        row_id_ = value.get<std::int64_t>();
        return;
      case Member::RowState:
        if (state_) throw NotStreamable{};
        state_ = RowState::Unchanged;
        if (value.is_null()) return;
        if (!value.is_string()) throw NotStreamable{};
        for (RowState s :
             {RowState::Unchanged, RowState::Inserted, RowState::Modified, RowState::Deleted})
          if (value.get_ref<const std::string&>() == state_name(s)) return void(state_ = s);
        throw NotStreamable{};
      case Member::Original:
      case Member::Current:
        // null reads as absent; anything else, or a null after values, is doubtful
        if (!value.is_null() || (member_ == Member::Original ? original_ : current_))
          throw NotStreamable{};
        return;
      case Member::Other:
        return;
    }
  }

  void end_row() {
    if (!row_id_) throw NotStreamable{};
    Row row;
    row.state = state_.value_or(RowState::Unchanged);
    const bool has_original = row.state != RowState::Inserted;
    const bool has_current = row.state == RowState::Inserted || row.state == RowState::Modified;
    if (has_original != original_.has_value() || has_current != current_.has_value())
      throw NotStreamable{};
    if (row.state == RowState::Unchanged) {
      row.current = std::move(*original_);
    } else {
      if (original_) row.original = std::move(*original_);
      if (current_) row.current = std::move(*current_);
    }
    if (!rows_.by_row_id.emplace(*row_id_, rows_.rows.size()).second) throw NotStreamable{};
    rows_.rows.push_back(std::move(row));
    if (rows_.rows.size() > limits_.max_rows) throw NotStreamable{};
  }

  const CodecLimits& limits_;
  ojson root_;
  std::vector<ojson*> stack_;
  std::vector<std::string> path_;  // member name of each open container ("" in arrays)
  std::string key_;
  Mode mode_ = Mode::Tree;
  int skip_ = 0;  // depth inside a row member that is not read
  int depth_ = 0;
  bool saw_rows_ = false;

  std::vector<Field> fields_;
  std::unordered_map<std::string, std::size_t> index_;
  StreamedRows rows_;
  Member member_ = Member::Other;
  std::optional<std::int64_t> row_id_;
  std::optional<RowState> state_;
  std::optional<std::vector<db::Value>> original_, current_;
  std::optional<std::vector<db::Value>>* values_ = nullptr;
  std::vector<bool> seen_;
  std::size_t column_ = 0;
};

}  // namespace

std::optional<Table> decode_table_streaming(std::string_view document, const CodecLimits& limits) {
  try {
    // The quick scanner reads the usual documents; what it gives up on, the
    // JSON library's parser reads (events of the first try are dropped).
    auto reader = std::make_unique<StreamingReader>(limits);
    if (!scan_json(document, *reader)) {
      reader = std::make_unique<StreamingReader>(limits);
      if (!ojson::sax_parse(document, reader.get())) return std::nullopt;
    }
    if (!reader->saw_rows()) return std::nullopt;
    return table_from_document(reader->document(), limits, &reader->rows());
  } catch (const NotStreamable&) {
    return std::nullopt;
  } catch (const ojson::exception&) {
    return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;  // worded by the whole-document reader
  }
}

}  // namespace frame
