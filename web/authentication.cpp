// Admission of callers at session opening.
#include "web/authentication.h"

#include "db/ascii_case.h"
#include "db/error.h"
#include "frame/base64.h"
#include "frame/ini_file.h"

namespace web {

// The scheme is matched without regard to case, so "basic dTpw" also passes; a header shorter than
// the scheme compares its whole text and fails.
std::optional<BasicCredentials> parse_basic_authorization(std::string_view header) {
  constexpr std::string_view scheme = "Basic ";
  if (!db::iequals(header.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view encoded = header.substr(scheme.size());
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  std::string decoded;
  try {
    // Spaces around the encoded part are trimmed first; any exception from decoding refuses the
    // header instead of passing it on.
    decoded = frame::base64_decode(encoded);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Splitting at the first colon lets the password hold colons: "u:p:q" gives user "u" and
  // password "p:q". Without a colon the password is empty, which authenticate then refuses.
  auto colon = decoded.find(':');
  if (colon == std::string::npos) return BasicCredentials{decoded, ""};
  return BasicCredentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

bool authenticate(const std::string& user, const std::string& password,
                  const std::string& module_dir, frame::SessionData& session) {
  // Checked before config.ini is read, so a refused caller leaves the session untouched.
  if (user.empty() || password.empty()) return false;
  const frame::IniFile ini(module_dir + "/config.ini");
  // Without descriptors the file only seems absent; opening the session with
  // an empty database alias would blame the configuration.
  if (db::is_descriptor_shortage(ini.load_error()))
    throw db::Error(db::Error::Kind::OutOfDescriptors, db::kDescriptorShortageMessage);
  session.set("database", ini.get("Server", "Database"));
  session.set("username", user);
  session.set("password", password);
  session.set("printserver_host", ini.get("PrintServer", "host"));
  session.set("printserver_port", ini.get("PrintServer", "port"));
  return true;
}

}  // namespace web
