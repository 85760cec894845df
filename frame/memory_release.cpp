// Platform part of returning free heap memory: jemalloc's purge where the
// program allocates from jemalloc (the standalone server), else glibc's
// malloc_trim.
#include "frame/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>

// jemalloc's control interface, present only when the process allocates
// from jemalloc.
extern "C" int mallctl(const char* name, void* oldp, std::size_t* oldlenp, void* newp,
                       std::size_t newlen) __attribute__((weak));

namespace frame {

void release_free_memory() noexcept {
  if (mallctl) {
    // "arena.<MALLCTL_ARENAS_ALL>.purge": every arena's unused pages go back.
    mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    return;
  }
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace frame
