// A SAX handler that writes down every event, for comparing the quick JSON
// scanner with the JSON library's parser (tests and the fuzzer).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace frame {

// Each event becomes a tagged string (i, u and f for the number kinds, s for strings, k for keys),
// so two runs compare as plain vectors of strings.
class JsonEventRecorder : public nlohmann::json_sax<nlohmann::ordered_json> {
 public:
  std::vector<std::string> events;

  bool null() override { return add("null"); }
  bool boolean(bool v) override { return add(v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return add("i" + std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return add("u" + std::to_string(v)); }
  // The double is written by the library's own dump and the raw token is ignored, so runs compare
  // by value.
  bool number_float(number_float_t v, const string_t&) override {
    return add("f" + nlohmann::ordered_json(v).dump());
  }
  bool string(string_t& v) override { return add("s" + v); }
  bool binary(binary_t&) override { return add("binary"); }
  bool start_object(std::size_t) override { return add("{"); }
  bool key(string_t& v) override { return add("k" + v); }
  bool end_object() override { return add("}"); }
  bool start_array(std::size_t) override { return add("["); }
  bool end_array() override { return add("]"); }
  // Returning false ends the parse. The error itself is not recorded, so a failed run shows only
  // the events before it.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Always true, so parsing carries on after each event.
  bool add(std::string e) {
    events.push_back(std::move(e));
    return true;
  }
};

}  // namespace frame
