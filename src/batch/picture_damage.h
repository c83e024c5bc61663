#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pfg {

// A file that could not be read (a sample photo, a background, a template),
// the lead of its message ("Cannot read template file:") and why.
struct DamagedPicture {
    std::filesystem::path file;
    std::string lead;
    std::string reason;
    // A template: the item that met it failed, so its report is counted there.
    bool itemFailure = false;
};

// The files of one batch (sample photos, backgrounds, templates) found damaged so far.
// Items running on several threads share it: one decodes a broken photo, the
// others then skip it without trying. What an item met goes into its own
// list, and the batch reports from those lists in item order, so each damaged
// picture is reported once, at the first item in list order that drew it,
// whatever the number of threads.
class PictureDamage {
public:
    std::optional<DamagedPicture> Known(const std::filesystem::path& file) const;
    void Add(const DamagedPicture& picture);

    // Shows the files of `met` not reported before, each once: lead + CR +
    // path + CR + reason. Returns how many of them were not item failures.
    // Called on the reporting thread only.
    std::size_t ReportNew(const std::vector<DamagedPicture>& met, const std::function<void(std::string_view)>& show);

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, DamagedPicture> damaged_;
    std::set<std::filesystem::path> reported_;
};

// What one item met, and the batch's shared record.
struct DamageLog {
    PictureDamage& batch;
    std::vector<DamagedPicture> met;

    // True, with the file noted as met, when it is known to be damaged.
    bool Known(const std::filesystem::path& file);
    void Found(const std::filesystem::path& file, std::string_view lead, std::string_view reason,
               bool itemFailure = false);
};

// After the draw `first` of `count` items turned out unusable: draws again
// from the others, each at most once, with a generator of its own seeded from
// `first` and `salt`, until usable(k) holds; nothing when none does. Whether
// an item is usable is a property of its file, so the choice never depends on
// what other threads found out first, and the batch's main draws stay as a
// seed gives them.
std::optional<std::size_t> DrawAgain(std::size_t count, std::size_t first, std::uint64_t salt,
                                     const std::function<bool(std::size_t)>& usable);

}  // namespace pfg
