// Giving freed memory back to the system after a call that decoded a large
// change set. The C library keeps freed blocks in the arena of the worker
// thread that used them; without this, every worker that once applied a
// 100,000-row change set keeps hundreds of megabytes it no longer needs.
#pragma once

#include <cstddef>

namespace frame {

// Change sets whose inflated documents add up to at least this many bytes
// are worth a release afterwards (it walks the heap, a few milliseconds).
inline constexpr std::size_t kReleaseAfterBytes = 4u * 1024 * 1024;

// Returns free heap memory to the operating system where the allocator
// allows it (jemalloc, glibc); does nothing elsewhere.
void release_free_memory() noexcept;

}  // namespace frame
