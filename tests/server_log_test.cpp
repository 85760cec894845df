// The server log over a real listener: a line per failed call with its
// session, method, status, kind and database code, and nothing a terminal
// sent (passwords travel in some paths).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_server.h"
#include "tests/support/test_service.h"

namespace {

using test_support::TestServer;

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerLog, OneLinePerFailedCallWithoutWhatTheTerminalSent) {
  TestServer server(test_support::test_registry(), "[Server]\nLogFile=server.log\n");
  const std::string log = server.module_dir() + "/server.log";
  auto client = server.client();

  auto ok = client->Get("/datasnap/rest/TTeste/Nada");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200);
  const std::string session = test_support::session_of(ok);
  const httplib::Headers in_session{{"Pragma", "dssession=" + session}};
  EXPECT_EQ(client->Get("/datasnap/rest/TTeste/Falha/senha-secreta-1", in_session)->status, 500);
  EXPECT_EQ(client->Get("/datasnap/rest/TTeste/Desconhecido/senha-secreta-2", in_session)->status,
            500);
  EXPECT_EQ(client->Get("/datasnap/rest/TFalhaCriacao/Ok", in_session)->status, 500);
  // An unknown session id is refused with 403 and logged with "-" for the session and "?.?" for
  // the method.
  EXPECT_EQ(client->Get("/datasnap/rest/TTeste/Nada", {{"Pragma", "dssession=gone"}})->status, 403);

  std::vector<std::string> lines;
  std::istringstream text(read_all(log));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Five lines are the start line plus the four failed calls; the whole log is printed when fewer
  // appear.
  ASSERT_GE(lines.size(), 5u) << read_all(log);
  EXPECT_NE(lines[0].find("server started"), std::string::npos) << lines[0];
  const std::string prefix = " call " + session.substr(0, 8) + " ";
  EXPECT_NE(lines[1].find(prefix + "TTeste.Falha status=500 kind=conflict db=-"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(prefix + "TTeste.? status=500 kind=- db=-"), std::string::npos)
      << lines[2];
  EXPECT_NE(lines[3].find(prefix + "TFalhaCriacao.Ok status=500 kind=conflict db=ORA-12541"),
            std::string::npos)
      << lines[3];
  EXPECT_NE(lines[4].find(" call - ?.? status=403 kind=- db=- "), std::string::npos) << lines[4];
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("senha-secreta"), std::string::npos) << line;
    EXPECT_EQ(line.find(session), std::string::npos) << "the whole session id: " << line;
    EXPECT_EQ(line.find("TNS"), std::string::npos) << "a database message: " << line;
  }
  EXPECT_EQ(lines.size(), 5u) << "a successful call was logged:\n" << read_all(log);
}

}  // namespace
