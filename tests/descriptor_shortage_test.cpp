// A server out of file descriptors says so: opening a session (config.ini
// unreadable), connecting a module (the database file cannot be opened) and
// the SQLite driver itself report the shortage, not a missing alias or file.
// Each case runs in a child process whose descriptor limit is used up.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <thread>

#include "db/connection.h"
#include "frame/base64.h"
#include "services/demo_database.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "web/authentication.h"
#include "web/server_container.h"
#include "web/session_manager.h"

namespace {

// Leaves the process without a free descriptor.
void use_up_descriptors() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = 256;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  while (::dup(2) >= 0) {
  }
}

[[noreturn]] void child_exit(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stderr);
  ::_exit(ok ? 0 : 1);
}

web::HttpRequest request(const std::string& target, const std::string& session,
                         const std::string& password = "demo") {
  web::HttpRequest r;
  r.method = "GET";
  r.target = target;
  if (session.empty())
    r.headers.emplace("Authorization", "Basic " + frame::base64_encode("DEMO:" + password));
  else
    r.headers.emplace("Pragma", "dssession=" + session);
  return r;
}

std::string session_of(const web::HttpResponse& response) {
  return response.headers.find("Pragma")->second.substr(10, 32);
}

TEST(DescriptorShortage, IsReportedAsWhatItIs) {
  const test_support::DemoDatabase demo;
  test_support::TempDir dir;
  dir.write_file("config.ini", "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo.path() + "\n");
  const test_support::TestDatabase database;
  const std::string get_date = "/datasnap/rest/TMarvane/GetDate";

  EXPECT_EXIT(
      {
        web::ServerContainer container(services::registry(), {dir.path()});
        // A terminal at work whose connection was closed while it rested.
        const web::HttpResponse first = container.handle(request(get_date, ""));
        if (first.status != 200) child_exit(false, "first call: " + first.body);
        const std::string session = session_of(first);
        // The failure paths run once with descriptors to spare: the
        // sanitizers' own checks need a pipe the first time they meet a type.
        container.handle(request(get_date, "", "senha errada"));
        container.handle(request("/datasnap/rest/TEstoque/GetPallet/0", session));
        try {
          db::connect(database.params(test_support::kTestUser, "senha errada"),
                      database.directory());
        } catch (const db::Error& e) {
          if (std::string(e.what()).empty()) child_exit(false, "no message");
        }
        container.sessions().set_connection_idle(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        container.sessions().end_expired();

        use_up_descriptors();
        try {
          database.connect();
          child_exit(false, "the driver connected without descriptors");
        } catch (const db::Error& e) {
          if (e.kind() != db::Error::Kind::OutOfDescriptors ||
              std::string(e.what()) != db::kDescriptorShortageMessage)
            child_exit(false, std::string("driver: ") + e.what());
        }
        const web::HttpResponse in_session = container.handle(request(get_date, session));
        if (in_session.status != 503 || in_session.reason != db::kDescriptorShortageMessage ||
            nlohmann::json::parse(in_session.body)["error"] != db::kDescriptorShortageMessage)
          child_exit(false, "module connect: " + std::to_string(in_session.status) + " " +
                                in_session.body);
        // A module that connects when its answer's table is opened says the same.
        const web::HttpResponse lazy =
            container.handle(request("/datasnap/rest/TEstoque/GetPallet/0", session));
        if (lazy.status != 503 || lazy.reason != db::kDescriptorShortageMessage ||
            nlohmann::json::parse(lazy.body)["error"] != db::kDescriptorShortageMessage)
          child_exit(false, "table opening: " + std::to_string(lazy.status) + " " + lazy.body);
        const web::HttpResponse new_session = container.handle(request(get_date, ""));
        if (new_session.status != 503 || new_session.reason != db::kDescriptorShortageMessage)
          child_exit(false, "session opening: " + std::to_string(new_session.status) + " " +
                                new_session.body);
        child_exit(true, "");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
