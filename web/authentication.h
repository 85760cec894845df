// Admission of callers. The caller's credentials are the database
// credentials: they are not compared with anything here; the database decides
// at the first connection of each service module. A session that passes gets
// the five values every later call depends on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/session_data.h"

namespace web {

struct BasicCredentials {
  std::string user;
  std::string password;
};

// The user and password of an "Authorization: Basic ..." header; nullopt when
// the header is absent, of another scheme, or not valid Base64.
std::optional<BasicCredentials> parse_basic_authorization(std::string_view header);

// Authenticate: false for an empty user name or password (nothing stored);
// otherwise stores "database", "username", "password", "printserver_host" and
// "printserver_port" from the credentials and from config.ini in module_dir,
// read anew at each session opening. Throws db::Error (OutOfDescriptors) when
// config.ini cannot be read for want of file descriptors.
bool authenticate(const std::string& user, const std::string& password,
                  const std::string& module_dir, frame::SessionData& session);

}  // namespace web
