#include "psd/psd_progress.h"

namespace pfg {

void PsdProgressStep(PsdProgress& p) {
    if (!p.callback) return;
    // A plane may hold more rows than the record table promised (a mask taller
    // than the rows counted for it); never divide by zero, never pass 100.
    if (p.tot > 0) {
        // Multiplying first keeps whole percentages exact (29 / 100 * 100 is
        // 28.999...), so none is skipped.
        p.percent = static_cast<double>(p.val) * 100.0 / static_cast<double>(p.tot);
        if (p.percent <= 100.0 && static_cast<int>(p.percent) != static_cast<int>(p.lastPercent)) {
            p.lastPercent = p.percent;
            p.callback(static_cast<int>(p.percent));
        }
    }
    ++p.val;
}

}  // namespace pfg
