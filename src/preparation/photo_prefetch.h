#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <vector>

#include "document/layer_image.h"

namespace pfg {

// Decodes the photos a page is about to place ahead of their placing, on up
// to `threads` threads. At most `threads` decodes run or wait unread beyond
// the one asked for, so only a few photos sit in memory next to the page.
// With one thread nothing runs ahead: each decode runs when it is taken.
class PhotoPrefetch {
public:
    using Decode = std::function<LayerImage()>;

    PhotoPrefetch(std::vector<Decode> decodes, int threads);
    // Waits for the decodes still running; their results are dropped.
    ~PhotoPrefetch() = default;
    PhotoPrefetch(const PhotoPrefetch&) = delete;
    PhotoPrefetch& operator=(const PhotoPrefetch&) = delete;

    // Decode k's picture, raising what it raised. Each k is taken at most
    // once, in increasing order; a k may be skipped.
    LayerImage Take(std::size_t k);

private:
    void StartUpTo(std::size_t end);

    std::vector<Decode> decodes_;
    std::vector<std::future<LayerImage>> results_;
    std::size_t ahead_ = 0;
    std::size_t started_ = 0;
};

}  // namespace pfg
