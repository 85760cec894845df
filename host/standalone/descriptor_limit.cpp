// Raising the open-descriptor limit (POSIX setrlimit).
#include "host/standalone/descriptor_limit.h"

#include <sys/resource.h>

namespace host {

DescriptorLimit raise_descriptor_limit() noexcept {
  rlimit limit{};
  // When the limits cannot be read, both fields are returned as zero.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  if (limit.rlim_cur != limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // A refused raise keeps the limits read before. For example, soft 1024 and hard 4096 become
    // 4096 and 4096 on success.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return {static_cast<unsigned long long>(limit.rlim_cur),
          static_cast<unsigned long long>(limit.rlim_max)};
}

}  // namespace host
