#include "platform/memory.hpp"

#include <malloc.h>

namespace sk::platform {

void keep_plan_buffers_in_heap() {
    // Up to the document text's own limit (256 MiB) a block comes from the heap, not a mapping of
    // its own; all threads share the one heap; up to 512 MiB of freed memory at its end, more than
    // the open of a large plan frees at once, stays for the next allocation.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

}  // namespace sk::platform
