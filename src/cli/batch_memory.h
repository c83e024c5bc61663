#pragma once

namespace pfg::cli {

// A batch allocates the same large pixel buffers for every template. By
// default the C library hands buffers this large straight back to the
// system when they are freed, so every template faults its pages in afresh
// and has them zeroed again; keeping them in the heap for the next template
// saves that work. The peak memory is unchanged: it is set by the largest
// template either way. Every thread allocates from the same heap.
void KeepFreedBuffersForReuse();

}  // namespace pfg::cli
