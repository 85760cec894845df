// Server-wide settings read from config.ini beside the module file at start:
// regional formats, database aliases, the application role's password and the
// limits that protect the server from oversized input.
#pragma once

#include <cstddef>
#include <string>

#include "db/connection.h"

namespace frame {

class IniFile;

// The server's regional settings (Brazilian defaults). Dates and numbers that
// terminals send as text, and that labels and utilities show, use them.
struct RegionalSettings {
  std::string short_date_format = "dd/mm/yyyy";
  std::string long_time_format = "hh:nn:ss";
  char decimal_separator = ',';
  char thousand_separator = '.';
};

// Decoding a change set takes about six times its inflated size at its peak
// (bench/change_set_memory_bench.cpp): with 32 workers each at these caps,
// a 24 GB server serving 200 terminals keeps room for sessions and SQLite.
struct Limits {
  std::size_t max_table_bytes = 64u * 1024 * 1024;  // "MaxTableMiB": one encoded table, inflated
  // "MaxChangeSetMiB": the change sets of one delta list, inflated, all together.
  std::size_t max_change_set_bytes = 64u * 1024 * 1024;
  int max_json_depth = 128;
};

// Bounds on sessions, from section "Server": a terminal that opens a session
// per call (no Pragma header sent back) must not exhaust the server, and a
// session at rest must not hold its database connections.
struct SessionSettings {
  std::size_t max_sessions = 2000;    // "MaxSessions"
  int connection_idle_seconds = 300;  // "ConnectionIdleSeconds"; 0: never closed
};

// The bytes a label reaches its printer in: code page 1252, which the plant's
// printers and templates were proven with, or UTF-8 for templates that select
// it (^CI28).
enum class LabelEncoding { Cp1252, Utf8 };

struct ServerSettings {
  RegionalSettings regional;
  db::Directory databases;
  // Password of the application role ZENDA_USER; never logged or shown.
  std::string role_password = "QWZ407395260T5MRP8803BK957046";
  Limits limits;
  SessionSettings sessions;
  // The CUPS server holding the label printers: a socket path or
  // "host[:port]"; empty for the system's own.
  std::string cups_server;
  // "[Printing] LabelEncoding": "CP1252" (default) or "UTF-8".
  LabelEncoding label_encoding = LabelEncoding::Cp1252;
  // The settings file itself (config.ini beside the module file), for the
  // values read anew at each use: the database alias of a session or login.
  std::string config_file;
  // The server log's file ("[Server] LogFile"; relative to base_dir); empty:
  // the log goes to stderr only.
  std::string log_file;

  // Reads sections "Regional", "Databases", "Security", "Limits" and the session
  // keys and log file of "Server"; relative paths are taken from base_dir (the
  // directory of config.ini).
  static ServerSettings load(const IniFile& ini, const std::string& base_dir);
};

}  // namespace frame
