// The failed rows of a change set as one message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/delta_application.h"

namespace {

TEST(ErrorList, ListsAThousandRowsAndCountsTheRest) {
  // Each line ends with CR LF, the last one included.
  EXPECT_EQ(frame::error_list_message({"EDatabaseError a", "EDatabaseError b"}),
            "EDatabaseError a\r\nEDatabaseError b\r\n");
  std::vector<std::string> lines;
  // Each line carries its own index, so a line's presence can be searched for by number.
  for (int i = 0; i < 100'000; ++i) lines.push_back("EDatabaseError linha " + std::to_string(i));
  const std::string message = frame::error_list_message(lines);
  EXPECT_NE(message.find("linha 999\r\n"), std::string::npos);
  EXPECT_EQ(message.find("linha 1000\r\n"), std::string::npos);
  EXPECT_EQ(message.substr(message.size() - 24), "... (mais 99000 erros)\r\n");
  lines.resize(1001);
  EXPECT_EQ(frame::error_list_message(lines).substr(frame::error_list_message(lines).size() - 19),
            "... (mais 1 erro)\r\n");
}

}  // namespace
