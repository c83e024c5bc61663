#include "cli/batch_memory.h"

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pfg::cli {

void KeepFreedBuffersForReuse() {
#if defined(__GLIBC__)
    // 32 MiB is the largest threshold glibc accepts on 64-bit systems; album
    // pages need at most a few buffers of about 13 MiB. Trimming waits until
    // a gigabyte is free at the top of the heap, which a batch never reaches.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One heap for every thread: a buffer freed by the thread that decoded a
    // photo or a plane is reused by the next that needs one, where a heap per
    // thread would each keep its own (2 to 4 MiB more at the peak of a page).
    // The allocations are few and large, so the shared lock costs nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace pfg::cli
