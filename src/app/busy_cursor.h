#pragma once

namespace pfg {

// The application-wide hourglass. Showing twice or clearing twice is harmless,
// so Qt's stack of override cursors never grows out of balance.
class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor() { Set(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void Set(bool busy);

private:
    bool shown_ = false;
};

}  // namespace pfg
