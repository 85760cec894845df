// The status-line reason: made safe and bounded, a long list of failed rows
// cut after whole rows with the count of those left out.
#include "web/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows are numbered from 0 and each ends in CRLF, so a test can tell which whole rows survived.
std::string failed_rows(int count) {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += "EDatabaseError ORA-00001: unique constraint (ZENDA.PK_ABATE) violated, linha " +
            std::to_string(i) + "\r\n";
  return list;
}

TEST(StatusReason, ShortMessagesAreOnlyMadeSafe) {
  EXPECT_EQ(web::status_reason("Data do Crachá é inválida"),
            "Data do Crach%C3%A1 %C3%A9 inv%C3%A1lida");
  // The literal embeds a NUL, and sizeof minus one keeps the text after it; the expected output
  // shows it as a blank.
  constexpr char kWithNul[] = "'14/12/2026\0junk' inválida";
  EXPECT_EQ(web::status_reason(std::string(kWithNul, sizeof kWithNul - 1)),
            "'14/12/2026 junk' inv%C3%A1lida");
  EXPECT_EQ(web::status_reason("a\r\nb"), "a  b");
}

TEST(StatusReason, LongErrorListIsCutAfterWholeRowsWithTheCountLeftOut) {
  struct Case {
    int rows;
  };
  for (const Case c : {Case{60}, Case{400}, Case{100000}}) {
    const std::string reason = web::status_reason(failed_rows(c.rows));
    ASSERT_LE(reason.size(), web::kMaxReasonBytes) << c.rows;
    // Whole rows only, in order, then the count of the others.
    int shown = 0;
    while (reason.find("linha " + std::to_string(shown) + " ") != std::string::npos) ++shown;
    // Searching "linha N " with a trailing blank works because CRLF becomes two blanks, so row 1
    // cannot match inside row 10.
    ASSERT_GT(shown, 10) << c.rows;
    const std::string tail = " ... (mais " + std::to_string(c.rows - shown) + " erros)";
    EXPECT_EQ(reason.substr(reason.size() - tail.size()), tail) << c.rows;
    // No CR may survive, even in the cut list.
    EXPECT_EQ(reason.find('\r'), std::string::npos);
  }
}

TEST(StatusReason, OneRowLeftOutAndOneHugeLine) {
  std::string list;
  for (int i = 0; i < 3; ++i) list += std::string(1300, 'x') + "\r\n";
  list += std::string(300, 'z') + "\r\n";
  const std::string reason = web::status_reason(list);
  EXPECT_LE(reason.size(), web::kMaxReasonBytes);
  // Blanks join the kept rows, but the last kept row's line break is dropped before the marker,
  // whose noun is singular for one row.
  EXPECT_EQ(reason, std::string(1300, 'x') + "  " + std::string(1300, 'x') + "  " +
                        std::string(1300, 'x') + " ... (mais 1 erro)");

  // Each byte becomes a three-byte escape and there is no line break, so the cut falls mid-line.
  const std::string cut = web::status_reason(std::string(10000, '\xC3'));
  EXPECT_LE(cut.size(), web::kMaxReasonBytes);
  EXPECT_EQ(cut.substr(cut.size() - 4), " ...");
  EXPECT_EQ(cut.substr(cut.size() - 7, 3), "%C3");  // no escape split
}

}  // namespace
