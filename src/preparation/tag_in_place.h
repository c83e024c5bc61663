#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "io/file_identity.h"

namespace pfg {

// Puts the markers that tagging gave a loaded template into its file without
// rewriting it: only the opacity byte of each frame whose marker changed is
// written, where it stands, and every other byte of the designer's file
// (groups, type, effects, depth, colour mode, the stored composite) stays as
// it was. A second run over a tagged template writes nothing at all.
class TagInPlace {
public:
    // Notes the file as it is on disk. Made right before the load, so that a
    // save by another program while the batch holds the template, the load
    // included, keeps the template from being written.
    explicit TagInPlace(std::filesystem::path file);

    // Notes every layer's opacity as loaded; call after the load, before tagging.
    void NoteLoaded(const LayeredDocument& document);

    // Writes the opacity bytes of the layers whose Opacity changed since
    // NoteLoaded, reporting progress through the document's events. Returns
    // why the template was not written when the file changed on disk since
    // it was noted or a changed layer has no opacity byte in it; nothing is
    // written then. Raises ErrorKind::Io when the file may not be written.
    std::optional<std::string> Write(const LayeredDocument& document) const;

private:
    struct LoadedLayer {
        double opacity = 1.0;
        std::optional<std::uint64_t> opacityByteOffset;
    };

    std::filesystem::path file_;
    std::optional<FileIdentity> identity_;
    std::vector<LoadedLayer> loaded_;
};

}  // namespace pfg
