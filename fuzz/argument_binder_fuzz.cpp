// Fuzzes the argument binder: the first byte picks a method shape, the rest is
// split into path segments and a body. Any input must either bind or raise
// frame::Error, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/argument_binder.h"
#include "frame/error.h"

namespace {

const frame::ServerMethod& method_for(std::uint8_t selector) {
  using frame::ParamType;
  static const std::vector<frame::ServerMethod> methods = [] {
    const auto noop = [](frame::ServiceModule&, const frame::Arguments&, frame::CallContext&) {
      return frame::Result();
    };
    std::vector<frame::ServerMethod> m;
    m.push_back({"Escalares",
                 {{"S", ParamType::String},
                  {"D", ParamType::Double},
                  {"I", ParamType::Integer},
                  {"B", ParamType::Boolean}},
                 frame::ResultType::None,
                 noop});
    m.push_back({"Objeto",
                 {{"S", ParamType::String}, {"O", ParamType::JsonObject}},
                 frame::ResultType::None,
                 noop});
    m.push_back(
        {"ApplyChanges", {{"ADeltaList", ParamType::DeltaList}}, frame::ResultType::None, noop});
    return m;
  }();
  return methods[selector % methods.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const frame::ServerMethod& method = method_for(data[0]);
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // Segments up to the first NUL, separated by '/'; the body after it.
  const auto nul = input.find('\0');
  const std::string path = input.substr(0, nul);
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    texts.push_back(
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const std::string body = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  frame::Limits limits;
  limits.max_json_depth = 64;
  try {
    frame::bind_arguments(method, texts, frame::CallBody{!body.empty(), body}, limits);
  } catch (const frame::Error&) {
  }
  return 0;
}
