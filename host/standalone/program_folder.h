// Where the running program file lies: sessions read the config.ini beside it.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Directory part of a path ("." when it has none).
std::string directory_of(std::string_view path);
// Folder of the running executable ("." when the system does not say).
std::string program_folder();

}  // namespace host
