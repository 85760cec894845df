// Result-list and delta-list containers around encoded tables.
#include "frame/table_list_codec.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "frame/error.h"
#include "frame/service.h"

namespace frame {

using ojson = nlohmann::ordered_json;

namespace {

constexpr const char* kResultListType = "Data.FireDACJSONReflect.TFDJSONDataSets";
constexpr const char* kResultListField = "FDataSets";
constexpr const char* kDeltaListType = "Data.FireDACJSONReflect.TFDJSONDeltas";
constexpr const char* kDeltaListField = "FDeltaList";

// Containers nest only a few levels; more is not a list of ours.
constexpr int kMaxContainerDepth = 8;

ojson container(const char* type, int id, const char* field, ojson list) {
  ojson fields = ojson::object();
  fields[field] = std::move(list);
  ojson c = ojson::object();
  c["type"] = type;
  c["id"] = id;
  c["fields"] = std::move(fields);
  return c;
}

// The list object inside a container: descend through "fields", taking the
// list field when present, else the only object member.
const ojson& list_object(const ojson& value) {
  const ojson* at = &value;
  for (int depth = 0; depth < kMaxContainerDepth; ++depth) {
    if (!at->is_object()) break;
    auto fields = at->find("fields");
    if (fields == at->end() || !fields->is_object()) return *at;
    const ojson* next = nullptr;
    for (const char* name : {kResultListField, kDeltaListField}) {
      if (auto it = fields->find(name); it != fields->end() && it->is_object()) next = &*it;
    }
    if (!next) {
      for (const auto& [name, member] : fields->items()) {
        if (member.is_object()) {
          if (next)
            throw Error("Table list container has several list fields", ErrorKind::BadArgument);
          next = &member;
        }
      }
    }
    if (!next) throw Error("Table list container has no list field", ErrorKind::BadArgument);
    at = next;
  }
  if (!at->is_object()) throw Error("Table list is not a JSON object", ErrorKind::BadArgument);
  return *at;
}

}  // namespace

const Table* find_table(const TableList& list, std::string_view name) {
  for (const NamedTable& entry : list)
    if (names_equal(entry.name, name)) return &entry.table;
  return nullptr;
}

ojson table_list_to_json(const TableList& list) {
  ojson object = ojson::object();
  for (const NamedTable& entry : list) object[entry.name] = encode_table(entry.table);
  return object;
}

ojson result_list_to_json(const TableList& list, int id) {
  return container(kResultListType, id, kResultListField, table_list_to_json(list));
}

ojson result_list_to_json(const std::vector<PendingTable>& list, int id) {
  ojson object = ojson::object();
  for (const PendingTable& entry : list) object[entry.name] = encode_table(entry.produce());
  return container(kResultListType, id, kResultListField, std::move(object));
}

// encode_table's text as a JSON string: Base64 needs no escape, only the
// CR LF between its lines.
void append_encoded_table(std::string& out, std::string_view encoded) {
  out += '"';
  for (std::size_t cr; (cr = encoded.find('\r')) != std::string_view::npos;
       encoded.remove_prefix(std::min(cr + 2, encoded.size()))) {
    out.append(encoded.substr(0, cr));
    out += "\\r\\n";
  }
  out.append(encoded);
  out += '"';
}

// Every read answers through here: the tables' texts go into the answer as
// they are, where a JSON tree would copy each one and then scan it again,
// character by character, to escape it. The text is the tree's dump, a name
// given twice keeping its first place with the last table.
std::string result_list_text(const ResultList& list, int id) {
  std::vector<std::pair<std::string_view, std::string>> tables;
  tables.reserve(list.entries().size());
  for (const auto& entry : list.entries()) {
    std::string text = encode_table(entry.produce());
    auto same = std::find_if(tables.begin(), tables.end(),
                             [&](const auto& t) { return t.first == entry.name; });
    if (same != tables.end())
      same->second = std::move(text);
    else
      tables.emplace_back(entry.name, std::move(text));
  }
  std::size_t size = 128;
  for (const auto& [name, text] : tables) size += name.size() + text.size() * 103 / 100 + 8;
  std::string out;
  out.reserve(size);
  out += R"({"type":")";
  out += kResultListType;
  out += R"(","id":)";
  out += std::to_string(id);
  out += R"(,"fields":{")";
  out += kResultListField;
  out += R"(":{)";
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (i) out += ',';
    out += ojson(tables[i].first).dump(-1, ' ', false, ojson::error_handler_t::replace);
    out += ':';
    append_encoded_table(out, tables[i].second);
  }
  out += "}}}";
  return out;
}

ojson delta_list_to_json(const TableList& list, int id) {
  return container(kDeltaListType, id, kDeltaListField, table_list_to_json(list));
}

std::vector<EncodedEntry> encoded_entries(const ojson& value) {
  std::vector<EncodedEntry> entries;
  const ojson& list = list_object(value);
  // it.key() of an object iterator is the stored member name, alive with `value`.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->is_string()) continue;
    entries.push_back({it.key(), it->get_ref<const std::string&>()});
  }
  return entries;
}

Table decode_entry(const EncodedEntry& entry, const CodecLimits& limits,
                   std::size_t* inflated_bytes) {
  try {
    return decode_table(entry.text, limits, inflated_bytes);
  } catch (const Error& e) {
    throw Error("Table list entry \"" + std::string(entry.name) + "\": " + e.what(),
                ErrorKind::BadArgument);
  }
}

TableList table_list_from_json(const ojson& value, const CodecLimits& limits) {
  TableList list;
  for (const EncodedEntry& entry : encoded_entries(value))
    list.push_back({std::string(entry.name), decode_entry(entry, limits)});
  return list;
}

}  // namespace frame
