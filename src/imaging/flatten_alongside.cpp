#include "imaging/flatten_alongside.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "document/rgb_profile.h"
#include "imaging/layers_merge_all.h"
#include "io/error.h"

namespace pfg {
namespace {

// Small enough that the reader starts almost at once, large enough that the
// hand-overs cost nothing next to drawing the rows.
constexpr int kStripRows = 32;

// How far the drawing thread has got, for the reading one to wait on.
class DrawnRows {
public:
    void Publish(int rows) {
        {
            const std::lock_guard lock(mutex_);
            rows_ = rows;
        }
        changed_.notify_all();
    }
    // No more rows will come: the page is done, or its drawing failed. A wait
    // for rows past the end then raises instead of waiting for ever.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    void Await(int rows) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return rows_ >= rows || stopped_; });
        // The drawing's own error is the one raised to the caller.
        if (rows_ < rows) throw Error(ErrorKind::Internal, "the page stopped being drawn at row " + std::to_string(rows_));
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int rows_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::vector<std::uint8_t> FlattenAlongside(LayeredDocument& document, const PixelRect& page, const PictureUse& use) {
    document.SetLayersCurrent(0);
    PageFlattening flattening(document, page);
    // The picture is RGB: a profile of another space must be gone before use
    // reads the document's metadata, as it is once a flatten is done.
    DropProfileUnlessRgb(document.Params());
    const int height = flattening.Canvas().Height();
    DrawnRows drawn;
    std::exception_ptr drawFailure;
    const auto draw = [&] {
        try {
            for (int y0 = 0; y0 < height; y0 += kStripRows) {
                const int y1 = std::min(height, y0 + kStripRows);
                flattening.DrawRows(y0, y1);
                drawn.Publish(y1);
            }
        } catch (...) {
            drawFailure = std::current_exception();
        }
        drawn.Stop();
    };
    std::thread drawer;
    try {
        drawer = std::thread(draw);
    } catch (const std::system_error&) {
        draw();  // no second thread to be had: the same picture, drawn first
    }
    std::vector<std::uint8_t> result;
    std::exception_ptr useFailure;
    try {
        result = use(flattening.Canvas(), [&drawn](int rows) { drawn.Await(rows); });
    } catch (...) {
        useFailure = std::current_exception();
    }
    if (drawer.joinable()) drawer.join();
    if (drawFailure) std::rethrow_exception(drawFailure);
    KeepOnlyPicture(document, flattening.TakeCanvas(), page);
    if (useFailure) std::rethrow_exception(useFailure);
    return result;
}

}  // namespace pfg
