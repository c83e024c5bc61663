#pragma once

#include <filesystem>
#include <functional>

#include "document/layered_document.h"

namespace pfg {

// Writes layer 0 of a flattened document as the preview JPEG: 72 dpi, quality
// 70, smoothing 3, 4:2:0, with the ICC, IPTC and XMP of the last PSD load.
// pump lets the caller's window run pending messages before and after writing.
// A file that cannot be written raises ErrorKind::Io naming the file and the reason.
void SavePreviewJpeg(LayeredDocument& document, const std::filesystem::path& file,
                     const std::function<void()>& pump = {});

// LayersMergeAll, then SavePreviewJpeg. With threads > 1 the page is drawn on
// a second thread while this one encodes the rows already drawn; the file and
// the flattened document are the same byte for byte either way, and a file
// that cannot be encoded or written still leaves the document flattened.
void FlattenToPreviewJpeg(LayeredDocument& document, const std::filesystem::path& file, int threads,
                          const std::function<void()>& pump = {});

}  // namespace pfg
