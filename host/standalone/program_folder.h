// Where the running program file lies: sessions read the config.ini beside it.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The running executable's path (empty when the system does not say).
std::string program_file();
// Folder of the running executable ("." when the system does not say).
std::string program_folder();

}  // namespace host
