// Load, tag, write the markers in place, load again: only opacity bytes of
// the tagged layers may change, to the bytes a save would store, the file
// must still load with the same layers, and tagging it a second time must
// write nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "document/layered_document.h"
#include "fuzz_limits.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "preparation/tag_in_place.h"
#include "preparation/tag_placeholders.h"
#include "psd/psd_loader.h"
#include "psd/psd_write_layer_record.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One file per process: libFuzzer may run several jobs side by side. In
// memory where the system has it: every tagging flushes the file to disk,
// which on a real disk would leave the run little time for anything else.
const std::filesystem::path& WorkFile() {
    static const std::filesystem::path file = [] {
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        return folder / ("plateforge-fuzz-tag-" + std::to_string(::getpid()) + ".psd");
    }();
    return file;
}

void WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) std::abort();
}

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Load(pfg::LayeredDocument& document, pfg::InputStream& stream) {
    document.Params().PSD_LoadLayers = true;
    document.Params().PSD_ReplaceLayers = true;
    return pfg::LoadFromStreamPSD(document, stream, pfg::fuzz::FuzzPsdLimits());
}

// Tags the file where it stands; false when it does not load. `expected`
// hears, per offset, the byte each tagged layer's marker needs.
bool TagFile(const std::filesystem::path& file, pfg::LayeredDocument& document,
             std::map<std::uint64_t, std::uint8_t>& expected, bool& refused) {
    pfg::TagInPlace inPlace(file);
    try {
        pfg::FileInputStream stream(file);
        if (!Load(document, stream)) return false;
    } catch (const pfg::Error&) {
        return false;
    }
    inPlace.NoteLoaded(document);
    std::vector<double> before;
    for (int i = 0; i < document.LayersCount(); ++i) before.push_back(document.Layers(i).Opacity);
    pfg::TagPlaceholders(document);
    for (int i = 0; i < document.LayersCount(); ++i) {
        const pfg::Layer& layer = document.Layers(i);
        if (layer.Opacity != before[static_cast<std::size_t>(i)] && layer.OpacityByteOffset) {
            expected[*layer.OpacityByteOffset] = pfg::PsdOpacityByte(layer.Opacity);
        }
    }
    refused = inPlace.Write(document).has_value();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::filesystem::path& file = WorkFile();
    WriteFile(file, input);
    pfg::LayeredDocument tagged;
    std::map<std::uint64_t, std::uint8_t> expected;
    bool refused = false;
    if (!TagFile(file, tagged, expected, refused)) return 0;

    const Bytes after = ReadFile(file);
    if (after.size() != size) std::abort();
    for (std::size_t i = 0; i < size; ++i) {
        if (after[i] == data[i]) continue;
        // A refused template keeps every byte; otherwise only markers change.
        const auto marker = expected.find(i);
        if (refused || marker == expected.end() || marker->second != after[i]) std::abort();
    }

    // What was written in place must load, with the layers it had.
    pfg::LayeredDocument reloaded;
    pfg::MemoryInputStream stream(after, "fuzz-tagged.psd");
    try {
        if (!Load(reloaded, stream)) std::abort();
    } catch (const pfg::Error&) {
        std::abort();
    }
    if (reloaded.LayersCount() != tagged.LayersCount()) std::abort();
    for (int i = 0; i < reloaded.LayersCount(); ++i) {
        const pfg::Layer& layer = reloaded.Layers(i);
        if (layer.OpacityByteOffset != tagged.Layers(i).OpacityByteOffset) std::abort();
        if (!refused && layer.OpacityByteOffset && expected.count(*layer.OpacityByteOffset) &&
            pfg::PsdOpacityByte(layer.Opacity) != expected.at(*layer.OpacityByteOffset)) {
            std::abort();
        }
    }

    // A tagged template needs nothing more.
    if (refused) return 0;
    pfg::LayeredDocument again;
    std::map<std::uint64_t, std::uint8_t> ignored;
    if (!TagFile(file, again, ignored, refused) || refused) std::abort();
    if (ReadFile(file) != after) std::abort();
    return 0;
}
