// TPicking's cases of services/picking/cases.
#include <gtest/gtest.h>

#include "services/registry.h"
#include "tests/support/service_cases.h"

namespace {

TEST(PickingCases, CaseFolder) {
  // Passes only when run_case_folder returns a value above zero for the picking case folder.
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/picking/cases"), 0);
}

}  // namespace
