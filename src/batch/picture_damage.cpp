/*
 * Keeps a batch-wide record of damaged input files that worker items read and add to under a
 * mutex. Each item also collects what it met in its own DamageLog list. The reporting thread
 * passes those lists to ReportNew, whose reported_ set lets each file be shown once. DrawAgain
 * picks a replacement index when a first draw is unusable.
 */
#include "batch/picture_damage.h"

#include "batch/item_message.h"
#include "batch/random_source.h"

namespace pfg {

std::optional<DamagedPicture> PictureDamage::Known(const std::filesystem::path& file) const {
    std::lock_guard lock(mutex_);
    const auto found = damaged_.find(file);
    if (found == damaged_.end()) return std::nullopt;
    return found->second;
}

void PictureDamage::Add(const DamagedPicture& picture) {
    std::lock_guard lock(mutex_);
    // When two items add the same file, emplace keeps the first record.
    damaged_.emplace(picture.file, picture);
}

std::size_t PictureDamage::ReportNew(const std::vector<DamagedPicture>& met,
                                     const std::function<void(std::string_view)>& show) {
    std::size_t reports = 0;
    for (const DamagedPicture& picture : met) {
        // reported_ is used without the mutex, because the header limits this call to the
        // reporting thread.
        if (!reported_.insert(picture.file).second) continue;
        show(ItemMessage(picture.lead, picture.file, picture.reason));
        if (!picture.itemFailure) ++reports;
    }
    return reports;
}

bool DamageLog::Known(const std::filesystem::path& file) {
    auto known = batch.Known(file);
    if (known) met.push_back(std::move(*known));
    return known.has_value();
}

void DamageLog::Found(const std::filesystem::path& file, std::string_view lead, std::string_view reason,
                      bool itemFailure) {
    DamagedPicture picture{file, std::string(lead), std::string(reason), itemFailure};
    batch.Add(picture);
    met.push_back(std::move(picture));
}

std::optional<std::size_t> DrawAgain(std::size_t count, std::size_t first, std::uint64_t salt,
                                     const std::function<bool(std::size_t)>& usable) {
    RandomSource redraw(RandomSource::ItemSeed(first, salt));
    std::vector<std::size_t> left;
    for (std::size_t k = 0; k < count; ++k) {
        if (k != first) left.push_back(k);
    }
    // Each unusable pick is erased, so every other index is tried at most once: count 4 and first
    // 2 leave {0, 1, 3}, so there are at most three draws.
    while (!left.empty()) {
        const auto pick = static_cast<std::size_t>(redraw.Draw(static_cast<int>(left.size())));
        if (usable(left[pick])) return left[pick];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return std::nullopt;
}

}  // namespace pfg
