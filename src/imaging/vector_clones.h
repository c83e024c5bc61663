#pragma once

// Marks a plain byte loop to be compiled twice, for AVX2 and for the base
// instruction set, the better one picked when the program starts. The
// interleaved loops of pixel channels (stride 3) vectorise well only with
// AVX2's shuffles: about five times faster on an album page. Other compilers
// and machines get the loop as written.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define PFG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PFG_VECTOR_CLONES
#endif
