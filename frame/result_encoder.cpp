// Encoding of server-method results.
#include "frame/result_encoder.h"

#include <nlohmann/json.hpp>

#include <type_traits>

#include "frame/table_list_codec.h"

namespace frame {

std::string encode_answer(const Result& result) {
  using ojson = nlohmann::ordered_json;
  // Result lists bypass the JSON tree: result_list_text writes their encoded tables straight into
  // the array text, with id 1.
  if (const auto* list = std::get_if<ResultList>(&result.value()))
    return R"({"result":[)" + result_list_text(*list, /*id=*/1) + "]}";
  ojson values = ojson::array();
  std::visit(
      [&values](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A null JSON pointer is written as JSON null. A procedure's monostate adds nothing, which
        // leaves {"result":[]}.
        if constexpr (std::is_same_v<V, std::shared_ptr<const ojson>>)
          values.push_back(v ? *v : ojson());
        else if constexpr (!std::is_same_v<V, std::monostate> && !std::is_same_v<V, ResultList>)
          values.push_back(v);
      },
      result.value());
  // Dumped without indentation; the replace handler puts replacement characters in place of
  // invalid UTF-8 instead of throwing.
  return ojson{{"result", std::move(values)}}.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace frame
