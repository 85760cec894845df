// Test fixture of the general services: a test plant database, a server over
// it whose config.ini maps the test alias, and calls that keep one session.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace marvane_test {

using nlohmann::json;

// config.ini text mapping the test alias to `database`; `alias` is the
// session's database ("Server"/"Database").
inline std::string config_for(const test_support::TestDatabase& database,
                              const std::string& extra = "",
                              const std::string& alias = test_support::kTestAlias) {
  return "[Server]\nDatabase=" + alias + "\n[Databases]\n" + test_support::kTestAlias + "=" +
         database.path() + "\n" + extra;
}

// One terminal: a client with Basic credentials whose first answer opens the
// session every later call carries.
class Terminal {
 public:
  Terminal(const test_support::TestServer& server, const std::string& user,
           const std::string& password)
      : client_(server.client(user, password)) {}

  httplib::Result get(const std::string& path) {
    return keep_session(client_->Get(path.c_str(), session_));
  }
  httplib::Result post(const std::string& path, const std::string& body) {
    return keep_session(client_->Post(path.c_str(), session_, body, "application/json"));
  }
  // The JSON body of a call that must answer `status`.
  json call(const std::string& path, int status = 200) {
    auto r = get(path);
    if (!r) {
      ADD_FAILURE() << path << ": no answer";
      return json();
    }
    EXPECT_EQ(r->status, status) << path << " " << r->body;
    return json::parse(r->body);
  }
  const std::string& session_id() const { return session_id_; }

 private:
  httplib::Result keep_session(httplib::Result r) {
    if (r && session_id_.empty()) {
      session_id_ = test_support::session_of(r);
      session_ = {{"Pragma", "dssession=" + session_id_}};
    }
    return r;
  }

  std::unique_ptr<httplib::Client> client_;
  httplib::Headers session_;
  std::string session_id_;
};

}  // namespace marvane_test
