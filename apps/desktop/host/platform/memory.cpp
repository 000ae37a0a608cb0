#include "platform/memory.hpp"

#include <malloc.h>

namespace sk::platform {

void keep_plan_buffers_in_heap() {
    // Up to the document text's own limit (256 MiB) a block comes from the heap, not a mapping of
    // its own; up to 128 MiB of freed memory at the heap's end stays for the next allocation.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace sk::platform
