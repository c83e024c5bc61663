#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pfg {

// How a batch ended.
enum class BatchEnd {
    Completed,  // every item of the batch (or shard) was tried
    EndedEarly, // a message ended it before or between items: nothing to do, a
                // missing folder, a cancelled question, out of memory
    Stopped,    // a stop request ended it between items
};

// What a batch did, item by item, for its closing summary and exit status.
struct BatchTally {
    BatchEnd end = BatchEnd::Completed;
    std::size_t items = 0;   // the batch's (or shard's) items
    std::size_t done = 0;    // tried, and nothing reported about them
    std::size_t failed = 0;  // tried, with a message about them
    std::size_t reports = 0; // other messages: damaged sample photos or backgrounds
    // The list position (from 0) of the last item tried before a stop or an early end.
    std::optional<std::size_t> lastItem;

    std::size_t NotTried() const { return items - done - failed; }
    // Every item succeeded and nothing was reported.
    bool Clean() const { return end == BatchEnd::Completed && failed == 0 && reports == 0 && NotTried() == 0; }
};

// Words for one kind of batch: "Prepared", "template", "templates", "Previews in".
struct TallyWords {
    std::string_view verb;
    std::string_view item;
    std::string_view items;
    std::string_view outputLead;
};

// Counts a delivered item, done or failed, as the last one tried.
void CountItem(BatchTally& tally, std::size_t item, bool failed);

// What a batch shows once its items are over: the closing message, and the
// text its status line keeps.
struct BatchClosing {
    std::string message;
    std::string status;
};

// Sets how the batch ended and words it: "Completed processing all files"
// and the summary; or where it stopped (EndedAtText), with the failure that
// ended it when there was one, and the summary.
BatchClosing CloseBatch(BatchTally& tally, const TallyWords& words, std::size_t total,
                        const std::filesystem::path& output, std::optional<std::string_view> failure = std::nullopt);

// "Prepared 7 of 8 templates; 1 failed. Previews in /album/Output", with the
// items not tried counted when the batch ended early.
std::string SummaryText(const BatchTally& tally, const TallyWords& words, const std::filesystem::path& output);

// "Stopped after template 4 of 8." (a stop request) or "The batch ended at
// template 4 of 8." (a failure that made going on pointless); `total` is the
// length of the whole list, as the status line counts it.
std::string EndedAtText(const BatchTally& tally, const TallyWords& words, std::size_t total);

}  // namespace pfg
