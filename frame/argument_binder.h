// Binds the arguments of a server-method call: path segments in parameter
// order, then the request body for the parameters left (the whole body for
// one parameter, or a {"_parameters": [...]} array for several).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/service.h"

namespace frame {

// The request body, when the verb carries one (POST and PUT).
struct CallBody {
  bool present = false;
  std::string_view text;
};

// Throws frame::Error with the contract's messages: "Cannot convert JSON value
// ...", "Server method ... consumed only ...", "Message content is not a valid
// JSON value.".
Arguments bind_arguments(const ServerMethod& method, const std::vector<std::string>& texts,
                         const CallBody& body, const Limits& limits);

// Parses one JSON value with a nesting-depth cap; throws frame::Error
// "Message content is not a valid JSON value." on anything else.
nlohmann::ordered_json parse_json_body(std::string_view text, int max_depth);

}  // namespace frame
