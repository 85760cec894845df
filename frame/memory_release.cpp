// Platform part of returning free heap memory (glibc's malloc_trim).
#include "frame/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace frame {

void release_free_memory() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace frame
