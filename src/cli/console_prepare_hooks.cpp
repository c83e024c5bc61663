#include "cli/console_prepare_hooks.h"

#include <algorithm>

namespace pfg::cli {

namespace {
constexpr int kBarWidth = 40;
}

ConsolePrepareHooks::ConsolePrepareHooks(std::ostream& out, bool terminal, std::size_t templateCount)
    : out_(out), terminal_(terminal), templateCount_(templateCount) {}

void ConsolePrepareHooks::SetStatus(std::string_view text) {
    ClearBar();
    if (text.empty()) return;  // the window empties its label at the end; a console has nothing to undo
    ++started_;
    percent_ = 0;
    out_ << text << '\n';
    DrawBar();
}

void ConsolePrepareHooks::ShowMessage(std::string_view text) {
    ClearBar();
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    out_ << lines << '\n';
    out_.flush();
    DrawBar();
}

void ConsolePrepareHooks::ProcessMessages() { out_.flush(); }

// A template reports several runs from 0 to 100 (its load, its save); the bar
// keeps the furthest point so that it never moves backwards.
void ConsolePrepareHooks::OnProgress(int percent) {
    percent_ = std::max(percent_, std::clamp(percent, 0, 100));
    DrawBar();
}

void ConsolePrepareHooks::OnFinishWork() {
    percent_ = 100;
    DrawBar();
}

void ConsolePrepareHooks::ClearBar() {
    if (!barShown_) return;
    out_ << "\r\033[K";
    barShown_ = false;
}

// The bar covers the whole batch: finished templates plus the share of the
// current one that its load or save has reported.
void ConsolePrepareHooks::DrawBar() {
    if (!terminal_ || templateCount_ == 0 || started_ == 0) return;
    const double done = (static_cast<double>(started_ - 1) + percent_ / 100.0) / static_cast<double>(templateCount_);
    const int filled = std::clamp(static_cast<int>(done * kBarWidth), 0, kBarWidth);
    const std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                            std::to_string(static_cast<int>(done * 100)) + "%";
    if (barShown_ && bar == shownBar_) return;
    out_ << '\r' << bar << "\033[K";
    out_.flush();
    shownBar_ = bar;
    barShown_ = true;
}

}  // namespace pfg::cli
