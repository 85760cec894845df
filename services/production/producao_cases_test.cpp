// TProducao's behaviour cases over HTTP (services/production/cases).
#include <gtest/gtest.h>

#include "services/registry.h"
#include "tests/support/service_cases.h"

namespace {

TEST(ProducaoCases, CaseFolder) {
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/production/cases"), 0);
}

}  // namespace
