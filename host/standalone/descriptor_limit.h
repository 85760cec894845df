// The process's limit of open file descriptors. Each open session connection
// holds two (the database file and its journal) and each terminal connection
// one; the soft limit many systems start programs with (1,024) is reached by a
// plant's worth of terminals, so the server raises it to the hard limit.
#pragma once

namespace host {

struct DescriptorLimit {
  unsigned long long soft = 0;
  unsigned long long hard = 0;
};

// Raises the soft limit to the hard limit; answers the limits now in force
// (unchanged when the system refuses).
DescriptorLimit raise_descriptor_limit() noexcept;

}  // namespace host
