// Encoding of server-method results.
#include "frame/result_encoder.h"

#include <nlohmann/json.hpp>

#include "frame/table_list_codec.h"

namespace frame {

nlohmann::ordered_json encode_result(const Result& result) {
  struct Visitor {
    nlohmann::ordered_json operator()(std::monostate) const {
      return nlohmann::ordered_json::array();
    }
    nlohmann::ordered_json operator()(const std::string& s) const {
      return nlohmann::ordered_json::array({s});
    }
    nlohmann::ordered_json operator()(double d) const { return nlohmann::ordered_json::array({d}); }
    nlohmann::ordered_json operator()(bool b) const { return nlohmann::ordered_json::array({b}); }
    nlohmann::ordered_json operator()(
        const std::shared_ptr<const nlohmann::ordered_json>& j) const {
      return nlohmann::ordered_json::array({j ? *j : nlohmann::ordered_json()});
    }
    nlohmann::ordered_json operator()(const ResultList& list) const {
      return nlohmann::ordered_json::array({result_list_to_json(list, /*id=*/1)});
    }
  };
  return std::visit(Visitor{}, result.value());
}

}  // namespace frame
