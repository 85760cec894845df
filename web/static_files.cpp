// Static files of the web front. The page templates live in the web root's
// "templates" folder and are never served as files; nothing outside the root
// is reachable whatever the path spells.
#include "web/static_files.h"

#include <filesystem>
#include <system_error>

#include "db/ascii_case.h"
#include "web/url.h"

namespace web {

namespace fs = std::filesystem;

namespace {

bool is_templates(std::string_view segment) {
  return db::lower(segment) == "templates";
}

}  // namespace

std::optional<std::string_view> static_content_type(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = file_name.substr(dot + 1);
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"css", "text/css"},    {"js", "text/javascript"}, {"png", "image/x-png"},
      {"htm", "text/html"},   {"html", "text/html"},     {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},     {"gif", "image/gif"},
  };
  const std::string lower_ext = db::lower(ext);
  for (const auto& [e, type] : kTypes)
    if (lower_ext == e) return type;
  return std::nullopt;
}

std::optional<std::string> static_relative_path(std::string_view raw_path) {
  // Decoded exactly once: "%252e%252e" stays the literal text "%2e%2e".
  auto decoded = percent_decode(raw_path);
  if (!decoded) return std::nullopt;
  if (decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
    return std::nullopt;
  std::string relative;
  std::string_view rest = *decoded;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return std::nullopt;
    if (!relative.empty()) relative.push_back('/');
    relative.append(segment);
  }
  return relative;
}

std::optional<StaticFile> resolve_static_file(const std::string& root, std::string_view raw_path) {
  const auto relative = static_relative_path(raw_path);
  if (!relative || relative->empty()) return std::nullopt;
  const auto type = static_content_type(fs::path(*relative).filename().string());
  if (!type) return std::nullopt;
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::canonical(base / *relative, ec);
  if (ec) return std::nullopt;
  // Symlinks are followed before the check: a link that leads out of the root
  // or into the templates folder is refused like the plain spelling.
  const fs::path inside = file.lexically_relative(base);
  if (inside.empty() || *inside.begin() == ".." || is_templates(inside.begin()->string()))
    return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return StaticFile{file.string(), *type};
}

}  // namespace web
