// Loading the server-wide settings from config.ini.
#include "frame/settings.h"

#include "frame/ini_file.h"

namespace frame {

ServerSettings ServerSettings::load(const IniFile& ini, const std::string& base_dir) {
  ServerSettings s;
  s.regional.short_date_format =
      ini.get("Regional", "ShortDateFormat", s.regional.short_date_format);
  s.regional.long_time_format = ini.get("Regional", "LongTimeFormat", s.regional.long_time_format);
  if (auto d = ini.get("Regional", "DecimalSeparator"); d.size() == 1)
    s.regional.decimal_separator = d[0];
  if (auto t = ini.get("Regional", "ThousandSeparator"); t.size() == 1)
    s.regional.thousand_separator = t[0];
  for (const auto& [alias, path] : ini.section("Databases")) s.databases.aliases[alias] = path;
  s.databases.base_dir = base_dir;
  s.role_password = ini.get("Security", "RolePassword", s.role_password);
  const int table_mib = ini.get_int("Limits", "MaxTableMiB", 256);
  if (table_mib > 0) s.limits.max_table_bytes = static_cast<std::size_t>(table_mib) * 1024 * 1024;
  const int depth = ini.get_int("Limits", "MaxJsonDepth", s.limits.max_json_depth);
  if (depth > 0) s.limits.max_json_depth = depth;
  s.cups_server = ini.get("Printing", "CupsServer");
  s.config_file = ini.path();
  s.log_file = ini.get("Server", "LogFile");
  if (!s.log_file.empty() && s.log_file.front() != '/' && !base_dir.empty())
    s.log_file = base_dir + "/" + s.log_file;
  return s;
}

}  // namespace frame
