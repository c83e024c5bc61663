#pragma once

namespace pfg {

// The cores this process may run on, at least 1: the threads a command
// working on one page uses for it, and a batch's default count of pages in
// parallel.
int CoreCount();

}  // namespace pfg
