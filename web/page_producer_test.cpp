// Template tags: names in any case, unknown ones empty, values escaped for
// where they stand.
#include "web/page_producer.h"

#include <gtest/gtest.h>

namespace {

TEST(PageProducer, TagsReplacedAndEscapedByPlace) {
  // "host" carries every HTML-special character and "link" is markup. Any other name gets an empty
  // value, so unknown tags vanish.
  const auto tag = [](std::string_view name) -> web::TagValue {
    if (name == "host") return {"a<b>\"c'&"};
    if (name == "link") return {"<a href=\"/x\">x</a>", true};
    return {};
  };
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<p><#Host></p>", "<p>a&lt;b&gt;&quot;c&#39;&amp;</p>"},
      {"<i title=\"<#HOST param=1>\">", "<i title=\"a&lt;b&gt;&quot;c&#39;&amp;\">"},
      {"<#link>", "<a href=\"/x\">x</a>"},
      {"[<#unknown>]", "[]"},
      {"<SCRIPT>var h='<#host>';</SCRIPT><#host>",
       "<SCRIPT>var "
       "h='a\\u003cb\\u003e\\u0022c\\u0027\\u0026';</SCRIPT>a&lt;b&gt;&quot;c&#39;&amp;"},
      {"<script>x = '<#link>'</script>",
       "<script>x = '\\u003ca href=\\u0022/x\\u0022\\u003ex\\u003c/a\\u003e'</script>"},
      {"<script src=\"<#host>\"></script><#link>",
       "<script src=\"a&lt;b&gt;&quot;c&#39;&amp;\"></script><a href=\"/x\">x</a>"},
      {"<script type=x\n><#host></script>",
       "<script type=x\n>a\\u003cb\\u003e\\u0022c\\u0027\\u0026</script>"},
      {"a <# b> <#", "a <# b> <#"},
      {"<#host", "<#host"},
  };
  // The page is shown on failure.
  for (const Case& c : cases) EXPECT_EQ(web::produce_page(c.page, tag), c.expected) << c.page;
}

}  // namespace
