// config.ini access: the one way the server reads and writes its settings file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace frame {

class IniFile {
 public:
  // Loads the file; a missing or unreadable file gives an empty settings set
  // (every key then takes its default).
  explicit IniFile(std::string path);
  ~IniFile();
  IniFile(IniFile&&) noexcept;

  bool loaded() const;
  // The system's error number when the file exists but could not be read
  // (0 when loaded or absent): a descriptor shortage is not a missing file.
  int load_error() const;
  const std::string& path() const;
  std::string get(std::string_view section, std::string_view key,
                  std::string_view fallback = "") const;
  int get_int(std::string_view section, std::string_view key, int fallback) const;
  // Every key=value of a section (empty when the section is absent).
  std::map<std::string, std::string> section(std::string_view section) const;

  void set(std::string_view section, std::string_view key, std::string_view value);
  // Writes the file; throws std::runtime_error naming the path on failure.
  void save() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Directory part of a path ("." when it has none).
std::string directory_of(std::string_view path);

}  // namespace frame
