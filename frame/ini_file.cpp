// config.ini access over SimpleIni.
#include "frame/ini_file.h"

#define SI_NO_CONVERSION
// Debian's SimpleIni.h holds the member definitions behind this switch; the
// narrow-character class is instantiated here rather than taken from the
// packaged library, which is built for ICU conversion.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace frame {

struct IniFile::Impl {
  std::string path;
  // Holds UTF-8 data; a key repeated within a section keeps a single value, and values do not span
  // lines.
  CSimpleIniA ini{/*unicode=*/true, /*multikey=*/false, /*multiline=*/false};
  bool loaded = false;
  int load_error = 0;
};

IniFile::IniFile(std::string path) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  // Cleared so that a value left by an earlier call cannot be reported as this load's error.
  errno = 0;
  impl_->loaded = impl_->ini.LoadFile(impl_->path.c_str()) >= 0;
  // An absent file is not an error: load_error stays 0 and every get returns its fallback.
  if (!impl_->loaded && errno != ENOENT) impl_->load_error = errno;
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;

bool IniFile::loaded() const {
  return impl_->loaded;
}
int IniFile::load_error() const {
  return impl_->load_error;
}
const std::string& IniFile::path() const {
  return impl_->path;
}

std::string IniFile::get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
  // The views are copied into strings so the C-style API gets terminated text. A key that is
  // present with an empty value returns "", not the fallback.
  const char* v = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  return v ? std::string(v) : std::string(fallback);
}

int IniFile::get_int(std::string_view section, std::string_view key, int fallback) const {
  std::string text = get(section, key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Anything after the digits, such as "12 " or "12x", or a value outside int, gives the fallback.
  // strtol skips leading blanks, so " 12" gives 12.
  if (*end != '\0' || v < INT_MIN || v > INT_MAX) return fallback;
  return static_cast<int>(v);
}

std::map<std::string, std::string> IniFile::section(std::string_view name) const {
  std::map<std::string, std::string> result;
  CSimpleIniA::TNamesDepend keys;
  std::string s(name);
  // An absent section leaves keys empty. The map orders the result by key name.
  impl_->ini.GetAllKeys(s.c_str(), keys);
  for (const auto& k : keys) {
    const char* v = impl_->ini.GetValue(s.c_str(), k.pItem);
    result[k.pItem] = v ? v : "";
  }
  return result;
}

// Changes stay in memory until save().
void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                      std::string(value).c_str());
}

void IniFile::save() const {
  if (impl_->ini.SaveFile(impl_->path.c_str()) < 0)
    throw std::runtime_error("Cannot write settings file " + impl_->path);
}

// Examples: "etc/app/config.ini" gives "etc/app", "config.ini" gives "." and "/config.ini" gives
// "/".
std::string directory_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace frame
