/*
 * Installs handlers that turn SIGINT and SIGTERM into a stop flag the batch reads, and remembers
 * the first signal so the exit status can report it.
 */
#include "cli/batch_signals.h"

#include <csignal>

#include "cli/cli_command.h"

namespace pfg::cli {

namespace {

StopFlag stopRequested{false};
// sig_atomic_t is the type a handler may write and the main flow then read.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    // The first signal decides the exit status; a second one is no more urgent.
    if (stopSignal == 0) stopSignal = signal;
    stopRequested.store(true);
}

}  // namespace

const char kBatchExitStatusHelp[] =
    "Exit status: 0 when every item succeeded and nothing was reported; 1 when\n"
    "anything failed or was reported, or there was nothing to do; 2 on wrong\n"
    "usage; 130 after SIGINT (Ctrl-C) and 143 after SIGTERM. A signal stops the\n"
    "batch after the item in hand (with --jobs, after the items already started);\n"
    "no item starts after it, and the batch ends with its summary.\n";

const StopFlag* StopBatchOnSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of making them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return &stopRequested;
}

int BatchExitStatus(const BatchTally& tally) {
    // SIGINT (2) gives 130.
    if (stopSignal != 0) return 128 + stopSignal;
    return tally.Clean() ? kExitOk : kExitFailed;
}

}  // namespace pfg::cli
