#include "preparation/photo_prefetch.h"

#include <algorithm>
#include <system_error>

namespace pfg {

PhotoPrefetch::PhotoPrefetch(std::vector<Decode> decodes, int threads)
    : decodes_(std::move(decodes)), ahead_(static_cast<std::size_t>(std::max(threads, 1))) {
    results_.resize(decodes_.size());
}

void PhotoPrefetch::StartUpTo(std::size_t end) {
    end = std::min(end, decodes_.size());
    for (; started_ < end; ++started_) {
        if (!decodes_[started_]) continue;  // a photo that is not read
        try {
            results_[started_] = std::async(std::launch::async, decodes_[started_]);
        } catch (const std::system_error&) {
            // No thread to be had: it runs when it is taken, as with one thread.
            results_[started_] = std::async(std::launch::deferred, decodes_[started_]);
        }
    }
}

LayerImage PhotoPrefetch::Take(std::size_t k) {
    if (ahead_ <= 1) return decodes_.at(k)();
    // The one asked for and ahead_ - 1 after it run while this thread waits.
    StartUpTo(k + ahead_);
    return results_.at(k).get();
}

}  // namespace pfg
