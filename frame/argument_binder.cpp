// Argument binding of server-method calls.
#include "frame/argument_binder.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>

#include "frame/error.h"
#include "frame/json_depth.h"

namespace frame {

namespace {

// Raises BadArgument naming the offending text and the parameter type.
[[noreturn]] void cannot_convert(std::string_view value, ParamType type) {
  throw Error("Cannot convert JSON value " + std::string(value) + " input into " +
                  std::string(to_string(type)),
              ErrorKind::BadArgument);
}

// A number in JSON's grammar: point as decimal separator, whatever the
// server's regional settings say.
bool parse_json_number(std::string_view text, double& out) {
  // Checks JSON's number grammar first, since from_chars alone would take forms such as 01, .5,
  // 5., inf and nan. Text such as 1.5e3 passes and reads 1500.
  static const auto grammar_ok = [](std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    if (s[i] == '0')
      ++i;
    else
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    return i == s.size();
  };
  if (!grammar_ok(text)) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // A value beyond double's range fails here, so 1e999 does not convert.
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

bool parse_integer(std::string_view text, std::int64_t& out) {
  std::string_view digits = text;
  // A leading '+' is accepted, so "+7" gives 7. A fraction such as 1.0 or a value beyond int64
  // fails, because from_chars must consume every character without error.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && p == digits.data() + digits.size();
}

Argument decode_text(std::string_view text, ParamType type) {
  // Only the exact text null gives a null argument; a String parameter otherwise takes the text
  // unchanged.
  if (text == "null") return Argument();
  switch (type) {
    case ParamType::String:
      return Argument(std::string(text));
    case ParamType::Double: {
      // true and false, as names_equal matches them, count as 1 and 0 for numeric parameters.
      if (names_equal(text, "true")) return Argument(1.0);
      if (names_equal(text, "false")) return Argument(0.0);
      double d = 0;
      if (!parse_json_number(text, d)) cannot_convert(text, type);
      return Argument(d);
    }
    case ParamType::Integer: {
      if (names_equal(text, "true")) return Argument(std::int64_t{1});
      if (names_equal(text, "false")) return Argument(std::int64_t{0});
      std::int64_t i = 0;
      if (!parse_integer(text, i)) cannot_convert(text, type);
      return Argument(i);
    }
    case ParamType::Boolean: {
      if (names_equal(text, "true")) return Argument(true);
      if (names_equal(text, "false")) return Argument(false);
      double d = 0;
      if (!parse_json_number(text, d)) cannot_convert(text, type);
      // A Boolean from a number is true when the number is nonzero: "2" and "0.5" give true, "0"
      // and "-0" give false.
      return Argument(d != 0);
    }
    case ParamType::JsonObject:
    case ParamType::DeltaList:
      // An object argument cannot come from path text, so any text other than null fails for these
      // types.
      cannot_convert(text, type);
  }
  cannot_convert(text, type);
}

Argument decode_json(const nlohmann::ordered_json& value, ParamType type) {
  if (value.is_null()) return Argument();
  switch (type) {
    case ParamType::String:
      if (value.is_string()) return Argument(value.get<std::string>());
      // A non-string value bound to a String parameter takes its JSON text: 5 becomes "5" and
      // {"a":1} becomes {"a":1}.
      return Argument(value.dump());
    case ParamType::Double:
    case ParamType::Integer:
    case ParamType::Boolean:
      // A JSON string for a number or boolean parameter follows the same rules as path text, so
      // "12" binds as 12.
      if (value.is_string()) return decode_text(value.get_ref<const std::string&>(), type);
      if (value.is_boolean()) {
        const bool b = value.get<bool>();
        if (type == ParamType::Boolean) return Argument(b);
        if (type == ParamType::Double) return Argument(b ? 1.0 : 0.0);
        return Argument(std::int64_t{b ? 1 : 0});
      }
      if (value.is_number()) {
        if (type == ParamType::Boolean) return Argument(value.get<double>() != 0);
        if (type == ParamType::Double) return Argument(value.get<double>());
        // An Integer parameter takes only a JSON integer. 1.5, and 1.0 as the parser holds it as a
        // float, fall to the error below.
        if (value.is_number_integer()) return Argument(value.get<std::int64_t>());
      }
      cannot_convert(value.dump(), type);
    case ParamType::JsonObject:
    case ParamType::DeltaList:
      if (!value.is_object()) cannot_convert(value.dump(), type);
      // The object is copied into a shared const document. When a whole body object is the
      // argument, bind_arguments moves it in instead.
      return Argument(std::make_shared<const nlohmann::ordered_json>(value));
  }
  cannot_convert(value.dump(), type);
}

}  // namespace

nlohmann::ordered_json parse_json_body(std::string_view text, int max_depth) {
  // The depth is measured on the raw text, so an over-deep body is refused before the parser sees
  // it.
  if (json_nesting_depth(text, max_depth) > max_depth)
    throw Error("Message content is not a valid JSON value.", ErrorKind::BadArgument);
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception&) {
    throw Error("Message content is not a valid JSON value.", ErrorKind::BadArgument);
  }
}

Arguments bind_arguments(const ServerMethod& method, const std::vector<std::string>& texts,
                         const CallBody& body, const Limits& limits) {
  Arguments args;
  args.reserve(method.params.size());
  std::size_t next_text = 0;
  bool body_taken = false;
  const nlohmann::ordered_json* parameters = nullptr;  // elements of "_parameters"
  std::size_t next_element = 0;
  // parsed is declared outside the loop because parameters points into it for every later
  // parameter.
  nlohmann::ordered_json parsed;
  for (const Param& param : method.params) {
    // Path texts bind first, one per parameter in order; the body serves only the parameters left
    // after they run out.
    if (next_text < texts.size()) {
      args.push_back(decode_text(texts[next_text++], param.type));
      continue;
    }
    if (parameters) {
      if (next_element < parameters->size())
        args.push_back(decode_json((*parameters)[next_element++], param.type));
      else
        args.emplace_back();
      continue;
    }
    // The body is parsed once, for the first parameter no path text covers. An absent or empty
    // body leaves that parameter and all later ones null.
    if (body.present && !body.text.empty() && !body_taken) {
      body_taken = true;
      parsed = parse_json_body(body.text, limits.max_json_depth);
      // Only an object whose single member is the array _parameters is split. Its elements bind to
      // this parameter and the ones after it, missing ones as null and extra ones unused. With
      // parameters (a int, b string), texts ["5"] and body {"_parameters":["x"]}, a is 5 and b is
      // "x".
      if (parsed.is_object() && parsed.size() == 1 && parsed.contains("_parameters") &&
          parsed["_parameters"].is_array()) {
        parameters = &parsed["_parameters"];
        if (next_element < parameters->size())
          args.push_back(decode_json((*parameters)[next_element++], param.type));
        else
          args.emplace_back();
      } else if ((param.type == ParamType::JsonObject || param.type == ParamType::DeltaList) &&
                 parsed.is_object()) {
        // The body is the argument: moved, not copied (a delta list can
        // carry tens of megabytes of change sets).
        args.emplace_back(std::make_shared<const nlohmann::ordered_json>(std::move(parsed)));
      } else {
        // The whole body is this parameter's argument. Any parameter after it gets null, since
        // body_taken stays set and parameters stays null.
        args.push_back(decode_json(parsed, param.type));
      }
      continue;
    }
    args.emplace_back();
  }
  // Path texts left over are an error: texts ["1","2","3"] for a two-parameter method report 2
  // consumed out of 3.
  if (next_text < texts.size())
    throw Error("Server method " + method.name + " consumed only " + std::to_string(next_text) +
                    " input parameters out of " + std::to_string(texts.size()) +
                    ". Either call with more parameters or change method definition.",
                ErrorKind::BadArgument);
  return args;
}

}  // namespace frame
