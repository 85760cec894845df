// Loading the server-wide settings from config.ini.
#include "frame/settings.h"

#include "db/ascii_case.h"
#include "frame/ini_file.h"

namespace frame {

// Any key missing from the ini keeps the default of a freshly built ServerSettings.
ServerSettings ServerSettings::load(const IniFile& ini, const std::string& base_dir) {
  ServerSettings s;
  s.regional.short_date_format =
      ini.get("Regional", "ShortDateFormat", s.regional.short_date_format);
  s.regional.long_time_format = ini.get("Regional", "LongTimeFormat", s.regional.long_time_format);
  // A separator is taken only when the value is exactly one character; an empty or longer value
  // keeps the default.
  if (auto d = ini.get("Regional", "DecimalSeparator"); d.size() == 1)
    s.regional.decimal_separator = d[0];
  if (auto t = ini.get("Regional", "ThousandSeparator"); t.size() == 1)
    s.regional.thousand_separator = t[0];
  // Every entry of [Databases] becomes an alias; a later entry with the same alias overwrites an
  // earlier one.
  for (const auto& [alias, path] : ini.section("Databases")) s.databases.aliases[alias] = path;
  s.databases.base_dir = base_dir;
  s.role_password = ini.get("Security", "RolePassword", s.role_password);
  const int table_mib = ini.get_int("Limits", "MaxTableMiB", 0);
  // Megabytes become bytes: 64 gives 67108864. Zero, a negative value or a missing key keeps the
  // default.
  if (table_mib > 0) s.limits.max_table_bytes = static_cast<std::size_t>(table_mib) * 1024 * 1024;
  const int change_set_mib = ini.get_int("Limits", "MaxChangeSetMiB", 0);
  if (change_set_mib > 0)
    s.limits.max_change_set_bytes = static_cast<std::size_t>(change_set_mib) * 1024 * 1024;
  const int depth = ini.get_int("Limits", "MaxJsonDepth", s.limits.max_json_depth);
  if (depth > 0) s.limits.max_json_depth = depth;
  const int max_sessions = ini.get_int("Server", "MaxSessions", 0);
  if (max_sessions > 0) s.sessions.max_sessions = static_cast<std::size_t>(max_sessions);
  // The default of -1 tells a missing key from 0, so 0 is a setting that is accepted.
  const int idle = ini.get_int("Server", "ConnectionIdleSeconds", -1);
  if (idle >= 0) s.sessions.connection_idle_seconds = idle;
  s.cups_server = ini.get("Printing", "CupsServer");
  // Compared in upper case, so "utf-8" also selects Utf8; any other value keeps the default
  // encoding.
  const std::string encoding = db::upper(ini.get("Printing", "LabelEncoding"));
  if (encoding == "UTF-8" || encoding == "UTF8") s.label_encoding = LabelEncoding::Utf8;
  s.config_file = ini.path();
  s.log_file = ini.get("Server", "LogFile");
  // A relative log path is joined to base_dir, so "logs/s.log" under "/srv" becomes
  // "/srv/logs/s.log". An absolute path, or an empty base_dir, leaves the path as written.
  if (!s.log_file.empty() && s.log_file.front() != '/' && !base_dir.empty())
    s.log_file = base_dir + "/" + s.log_file;
  return s;
}

}  // namespace frame
