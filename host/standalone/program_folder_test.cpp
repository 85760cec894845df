// The program's folder: where sessions look for config.ini.
#include "host/standalone/program_folder.h"

#include "frame/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace host {
namespace {

TEST(ProgramFolder, DirectoryOfAPath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/opt/tarvos/tarvos", "/opt/tarvos"},
      {"/tarvos", "/"},
      {"tarvos", "."},
      {"build/host/tarvos", "build/host"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(frame::directory_of(path), folder) << path;
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  // The test program itself is the running program here.
  const auto folder = std::filesystem::path(program_folder());
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(std::filesystem::exists(folder / "host_tests")) << folder;
}

}  // namespace
}  // namespace host
