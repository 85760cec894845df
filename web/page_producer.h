// Pages made from HTML templates: every tag "<#name ...>" is replaced by the
// value the tag function gives its name (in lower case), escaped for where
// the tag stands, inside a script element or in the markup around it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace web {

struct TagValue {
  std::string text;
  bool markup = false;  // our own HTML, written as it is in the markup
};

using TagFunction = std::function<TagValue(std::string_view lower_name)>;

std::string produce_page(std::string_view page_template, const TagFunction& tag);

// Text made safe inside HTML text and quoted attribute values.
std::string html_escape(std::string_view text);
// Text made safe inside a JavaScript string literal in a script element.
std::string script_string_escape(std::string_view text);

}  // namespace web
