/*
 * Builds the text that reports a finished batch from a BatchTally. TallyWords supplies the verb,
 * the item nouns and the output lead, so one format serves several kinds of batch.
 */
#include "preparation/batch_tally.h"

namespace pfg {

std::string SummaryText(const BatchTally& tally, const TallyWords& words, const std::filesystem::path& output) {
    // For example, verb "Prepared", done 3, items 4 and failed 1 give "Prepared 3 of 4 files; 1
    // failed"; the singular noun is used only when items is 1.
    std::string text = std::string(words.verb) + " " + std::to_string(tally.done) + " of " +
                       std::to_string(tally.items) + " " + std::string(tally.items == 1 ? words.item : words.items) +
                       "; " + std::to_string(tally.failed) + " failed";
    if (tally.NotTried() > 0) text += "; " + std::to_string(tally.NotTried()) + " not processed";
    if (tally.reports > 0) {
        text += "; " + std::to_string(tally.reports) + (tally.reports == 1 ? " picture" : " pictures") +
                " could not be read";
    }
    return text + ". " + std::string(words.outputLead) + " " + output.string();
}

std::string EndedAtText(const BatchTally& tally, const TallyWords& words, std::size_t total) {
    const std::string lead = tally.end == BatchEnd::Stopped ? "Stopped" : "The batch ended";
    if (!tally.lastItem) return lead + " before the first " + std::string(words.item) + ".";
    // lastItem is zero-based, so index 4 of 10 reads "after item 5 of 10".
    return lead + " after " + std::string(words.item) + " " + std::to_string(*tally.lastItem + 1) + " of " +
           std::to_string(total) + ".";
}

}  // namespace pfg
