#pragma once

#include <string>
#include <vector>

#include "support/psd_test_builder.h"

namespace pfg::test {

// A photo frame of a built template, as the batch must tag it.
struct BuiltFrame {
    std::uint8_t storedOpacity = 255;  // the record's byte before the batch
    std::uint8_t taggedOpacity = 255;  // 252 landscape, 249 portrait; the stored byte for an exempt frame
};

// A small template as a designer's editor leaves it: photo frames under
// masks among what the batch must leave alone (group folders, a type layer,
// layer effects, Unicode names, a non-integer resolution), in the shapes of
// file that matter to where the records stand: 8-bit RGB, 16-bit with its
// layers in an "Lr16" block, CMYK, and PSB (8-bit, and 16-bit in "Lr16"). Every record has an opacity byte
// of its own value, so that an offset pointing elsewhere shows.
struct DesignerTemplate {
    std::string name;  // with the extension the batch would see
    Bytes bytes;
    std::vector<BuiltFrame> frames;  // bottom to top
};

std::vector<DesignerTemplate> DesignerTemplates();

}  // namespace pfg::test
