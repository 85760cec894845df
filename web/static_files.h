// Static files of the web front: which request paths name a file under the
// web root that may be served, and with which content type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

struct StaticFile {
  std::string path;  // resolved file, symlinks followed
  std::string_view content_type;
};

// The content type served for a file name, by its extension in any case
// (css, js, png, htm, html, jpg, jpeg, jpe, gif); nullopt for any other.
std::optional<std::string_view> static_content_type(std::string_view file_name);

// The path of a request decoded once and split into its non-empty segments
// joined by '/'. nullopt for a malformed escape, text that is not UTF-8, a NUL
// or backslash, or a ".." segment.
std::optional<std::string> static_relative_path(std::string_view raw_path);

// The file a request path names under root, or nullopt when it is not one to
// serve: unlisted type, not a regular file, outside the root once symlinks are
// followed, or inside the "templates" folder by any spelling.
std::optional<StaticFile> resolve_static_file(const std::string& root, std::string_view raw_path);

}  // namespace web
