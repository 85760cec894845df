// The server starts with the hard descriptor limit as its soft limit.
#include "host/standalone/descriptor_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The test runs in a child process under EXPECT_EXIT, so lowering the soft limit to 64 (or to the
// hard limit, if lower) leaves the test runner unaffected. The exit code is 0 only when both the
// returned limits and the limits read back afterwards have soft equal to hard.
TEST(DescriptorLimit, SoftLimitIsRaisedToTheHardLimit) {
  EXPECT_EXIT(
      {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64 < limit.rlim_max ? 64 : limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const host::DescriptorLimit raised = host::raise_descriptor_limit();
        ::getrlimit(RLIMIT_NOFILE, &limit);
        ::_exit(raised.soft == raised.hard && limit.rlim_cur == limit.rlim_max ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
