// The yardstick of the HTTP benchmark: a cpp-httplib server answering a fixed
// JSON body, tuned as the library allows (no delay, long keep-alive). The
// server's own dispatch is measured against it in the same run.
#include <httplib.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 8099;
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(100000);
  server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"result":["hello"]})", "application/json");
  });
  return server.listen("127.0.0.1", port) ? 0 : 1;
}
