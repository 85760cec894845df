// Template tags of the web front's pages. A tag value may come from the
// request (the Host header, the script name), so none is written as it came.
#include "web/page_producer.h"

#include <cctype>
#include <cstdio>

#include "db/ascii_case.h"

namespace web {

namespace {

// Where a tag stands: in markup (text or attribute values, also those of a
// script element's opening tag) or inside a script element's body.
enum class Place { Markup, ScriptOpenTag, ScriptBody };

Place place_after(std::string_view literal, Place place) {
  const std::string lower = db::lower(literal);
  std::size_t at = 0;
  while (true) {
    if (place == Place::Markup) {
      at = lower.find("<script", at);
      if (at == std::string::npos) return place;
      place = Place::ScriptOpenTag;
    } else if (place == Place::ScriptOpenTag) {
      at = lower.find('>', at);
      if (at == std::string::npos) return place;
      place = Place::ScriptBody;
    } else {
      at = lower.find("</script", at);
      if (at == std::string::npos) return place;
      place = Place::Markup;
    }
    ++at;
  }
}

bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string script_string_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // '<', '>' and '&' too: "</script>" inside a string would end the element.
    if (u < 0x20 || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&' ||
        c == '`') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string produce_page(std::string_view page_template, const TagFunction& tag) {
  std::string out;
  out.reserve(page_template.size() + 256);
  Place place = Place::Markup;
  std::size_t at = 0;
  while (at < page_template.size()) {
    const auto start = page_template.find("<#", at);
    std::size_t name_end = start == std::string_view::npos ? start : start + 2;
    while (name_end != std::string_view::npos && name_end < page_template.size() &&
           is_name_char(page_template[name_end]))
      ++name_end;
    const auto close = start == std::string_view::npos ? start : page_template.find('>', name_end);
    if (start == std::string_view::npos || close == std::string_view::npos ||
        name_end == start + 2) {
      // No further tag (or "<#" that starts none): the rest is literal.
      const auto end = start == std::string_view::npos || close == std::string_view::npos
                           ? page_template.size()
                           : start + 2;
      const std::string_view literal = page_template.substr(at, end - at);
      place = place_after(literal, place);
      out.append(literal);
      at = end;
      continue;
    }
    const std::string_view literal = page_template.substr(at, start - at);
    place = place_after(literal, place);
    out.append(literal);
    const TagValue value = tag(db::lower(page_template.substr(start + 2, name_end - start - 2)));
    if (place == Place::ScriptBody)
      out += script_string_escape(value.text);
    else if (value.markup && place == Place::Markup)
      out += value.text;
    else
      out += html_escape(value.text);
    at = close + 1;
  }
  return out;
}

}  // namespace web
