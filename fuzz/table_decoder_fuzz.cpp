// libFuzzer target: hostile wire text into the table decoder, and hostile
// JSON into the result/delta list reader. Any input must end in a table or
// a frame::Error, never in a crash, a hang or unbounded memory.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/error.h"
#include "frame/json_scan_recorder.h"
#include "frame/json_scanner.h"
#include "frame/table_codec.h"
#include "frame/table_codec_detail.h"
#include "frame/table_list_codec.h"

namespace {

// Small caps so that the fuzzer explores structure instead of memory.
frame::CodecLimits fuzz_limits() {
  frame::CodecLimits limits;
  limits.max_inflated_bytes = 1 << 20;
  limits.max_rows = 10000;
  limits.max_columns = 256;
  return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const frame::CodecLimits limits = fuzz_limits();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The whole input as an encoded table.
  try {
    const frame::Table table = frame::decode_table(input, limits);
    // What decodes must encode again (a change set goes back out unchanged).
    frame::encode_table(table);
  } catch (const frame::Error&) {
  }

  // What the quick scanner reads, the JSON library reads with the same events.
  {
    frame::JsonEventRecorder quick, library;
    if (frame::scan_json(input, quick) &&
        (!nlohmann::ordered_json::sax_parse(input, &library) || quick.events != library.events))
      __builtin_trap();
  }

  // The whole input as the JSON document inside an encoded table; what the
  // streaming reader takes, the whole-document reader must read the same.
  const auto streamed = frame::decode_table_streaming(input, limits);
  try {
    const frame::Table table =
        frame::table_from_json(frame::parse_table_json(input, limits), limits);
    if (streamed && frame::table_to_json(*streamed) != frame::table_to_json(table))
      __builtin_trap();
    // The directly written text is the tree's dump, byte for byte.
    if (frame::table_document_text(table) !=
        frame::table_to_json(table).dump(-1, ' ', false,
                                         nlohmann::ordered_json::error_handler_t::replace))
      __builtin_trap();
  } catch (const frame::Error&) {
    if (streamed) __builtin_trap();
  }

  // The whole input as a list body: container or bare list of encoded tables.
  try {
    const auto json = frame::parse_table_json(input, limits);
    const frame::TableList list = frame::table_list_from_json(json, limits);
    for (const auto& entry : list) frame::find_table(list, entry.name);
  } catch (const frame::Error&) {
  }
  return 0;
}
