// A web root for tests of the web front: the repository's pages and static
// files copied into a folder, plus the few files the routing cases name, and
// the routing cases themselves, shared by both hosts' tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Copies web/root of the repository into folder and adds "img/logo.PNG",
// "img/notes.txt" and "leak.html", a symlink to a page outside the folder
// (written into outside_folder).
void prepare_web_root(const std::string& folder, const std::string& outside_folder);

// The repository's web/root folder.
std::string repository_web_root();

struct RouterCase {
  const char* id;
  const char* method;
  const char* target;  // path (after the script name) and query
  const char* remote;
  std::vector<std::pair<std::string, std::string>> headers;
  int status;
  const char* content_type;  // prefix of the answer's type; "" for any
  const char* location;      // "" for none; "{script}" stands for the script name
  const char* present;       // body fragment ("" for none); "{script}" as above
  const char* absent;        // body fragment that must not appear
};

const std::vector<RouterCase>& router_cases();

// text with every "{script}" replaced by the script name.
std::string with_script(std::string text, const std::string& script_name);

}  // namespace test_support
