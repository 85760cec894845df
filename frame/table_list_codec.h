// Result lists and delta lists on the wire: a JSON object with one member
// per table in list order (member name = the table's name in the list,
// value = the encoded table), inside the list container that terminals read.
//
// Member order is part of the contract (a delta list is applied in order),
// so lists travel as nlohmann::ordered_json, never as the sorted nlohmann::json.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/table.h"
#include "frame/table_codec.h"

namespace frame {

class ResultList;

struct NamedTable {
  std::string name;
  Table table;
};
using TableList = std::vector<NamedTable>;

// A table produced only when the encoder reaches it (a query opened for
// encoding), so that a failing or large query costs nothing before its turn.
struct PendingTable {
  std::string name;
  std::function<Table()> produce;
};

// First table of that name, letter case ignored; nullptr when absent.
const Table* find_table(const TableList& list, std::string_view name);

// The list object alone: {"tCamara": "<encoded table>", ...}.
nlohmann::ordered_json table_list_to_json(const TableList& list);

// {"type":"Data.FireDACJSONReflect.TFDJSONDataSets","id":id,"fields":{"FDataSets":{...}}}
nlohmann::ordered_json result_list_to_json(const TableList& list, int id);
nlohmann::ordered_json result_list_to_json(const std::vector<PendingTable>& list, int id);
// The same for a method's result list, as JSON text (the tree's dump).
std::string result_list_text(const ResultList& list, int id);

// {"type":"Data.FireDACJSONReflect.TFDJSONDeltas","id":id,"fields":{"FDeltaList":{...}}}
nlohmann::ordered_json delta_list_to_json(const TableList& list, int id);

// The entries of a result list or a delta list in list order, not decoded:
// each entry's name and encoded text (views into `value`). Only members whose
// value is a string are tables; the others are skipped. A reader that needs
// a few entries of a list decodes only those (decode_table).
struct EncodedEntry {
  std::string_view name;
  std::string_view text;
};
std::vector<EncodedEntry> encoded_entries(const nlohmann::ordered_json& value);

// Decodes one entry; throws frame::Error (BadArgument) naming the entry.
// inflated_bytes, when given, receives the size of its inflated document.
Table decode_entry(const EncodedEntry& entry, const CodecLimits& limits,
                   std::size_t* inflated_bytes = nullptr);

// Reads a result list or a delta list, in the container shape or as the bare
// list object. Only members whose value is a string are tables; the others
// are skipped. Throws frame::Error (BadArgument) naming the list entry whose
// table does not decode.
TableList table_list_from_json(const nlohmann::ordered_json& value, const CodecLimits& limits);

}  // namespace frame
