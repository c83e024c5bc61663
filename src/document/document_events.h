#pragma once

namespace pfg {

// What a document reports while it loads, saves or processes pictures. The
// window that shows the document moves its progress bar from these; the core
// never knows who listens.
class DocumentEvents {
public:
    virtual ~DocumentEvents() = default;
    virtual void OnProgress(int percent) = 0;
    virtual void OnFinishWork() = 0;
};

}  // namespace pfg
