#pragma once

#include "batch/batch_items.h"
#include "batch/batch_tally.h"

namespace pfg::cli {

// Turns SIGINT and SIGTERM into a stop request for the batch: the item in
// hand finishes, its files are complete and no temporary file is left, then
// the batch ends with its summary. Returns the flag the batch reads.
const StopFlag* StopBatchOnSignals();

// The exit status of a batch command: 128 + the signal after SIGINT (130) or
// SIGTERM (143); otherwise 0 when every item succeeded and nothing was
// reported, and 1 when anything failed or was reported, or there was nothing
// to do.
int BatchExitStatus(const BatchTally& tally);

// The lines of --help that say so.
extern const char kBatchExitStatusHelp[];

}  // namespace pfg::cli
