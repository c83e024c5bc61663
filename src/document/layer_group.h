#pragma once

#include <cstdint>
#include <string>

namespace pfg {

// A folder of the layer panel that encloses a layer. Folders are not layers of
// the document: each layer carries the chain of folders it sits in, so the flat
// layer list the batches work on stays as it is while drawing can still honour
// a hidden folder, its opacity and its blend mode.
struct LayerGroup {
    int Id = 0;                    // equal for every layer in the same folder of one load
    std::string Name;              // UTF-8
    bool Visible = true;
    std::uint8_t Opacity = 255;    // the stored byte
    std::string BlendMode = "pass";  // four-character key; "pass" draws the members as if ungrouped
    friend bool operator==(const LayerGroup&, const LayerGroup&) = default;
};

}  // namespace pfg
