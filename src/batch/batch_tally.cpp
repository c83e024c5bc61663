/*
 * Counts batch items and words the batch's close. CountItem is called for each delivered item.
 * CloseBatch then sets how the batch ended, either from a given failure or from items not tried,
 * and builds its texts from SummaryText and EndedAtText.
 */
#include "batch/batch_tally.h"

namespace pfg {

std::string SummaryText(const BatchTally& tally, const TallyWords& words, const std::filesystem::path& output) {
    // Example: verb "Prepared", 7 done and 1 failed of 8 gives "Prepared 7 of 8 templates; 1
    // failed". The singular word is used only when items is 1.
    std::string text = std::string(words.verb) + " " + std::to_string(tally.done) + " of " +
                       std::to_string(tally.items) + " " + std::string(tally.items == 1 ? words.item : words.items) +
                       "; " + std::to_string(tally.failed) + " failed";
    // NotTried is items - done - failed; with 8 items, 3 done and 1 failed this adds "; 4 not
    // processed".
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
    // lastItem counts from 0, so item 3 reads "template 4 of 12"; total is the whole list, which
    // may be longer than a shard's items.
    return lead + " after " + std::string(words.item) + " " + std::to_string(*tally.lastItem + 1) + " of " +
           std::to_string(total) + ".";
}

void CountItem(BatchTally& tally, std::size_t item, bool failed) {
    ++(failed ? tally.failed : tally.done);
    tally.lastItem = item;
}

BatchClosing CloseBatch(BatchTally& tally, const TallyWords& words, std::size_t total,
                        const std::filesystem::path& output, std::optional<std::string_view> failure) {
    // The text users and their scripts know, kept exactly.
    static constexpr char kCompleted[] = "Completed processing all files";
    // A failure outranks a stop: with both, the end is EndedEarly. With neither and every item
    // tried, end keeps its value, Completed unless set before.
    if (failure) {
        tally.end = BatchEnd::EndedEarly;
    } else if (tally.NotTried() > 0) {
        tally.end = BatchEnd::Stopped;
    }
    const std::string summary = SummaryText(tally, words, output);
    // The message joins its parts with carriage returns, while the status line keeps only the
    // summary, or joins the ending text to it with a space.
    if (tally.end == BatchEnd::Completed) return {std::string(kCompleted) + "\r" + summary, summary};
    const std::string ended = EndedAtText(tally, words, total);
    const std::string why = failure ? std::string(*failure) + "\r" : std::string();
    return {ended + "\r" + why + summary, ended + " " + summary};
}

}  // namespace pfg
