#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/iptc_info.h"
#include "document/layer_image.h"
#include "document/resolution_info.h"

namespace pfg {

constexpr int kFileTypePsd = 24;
constexpr int kFileTypeJpeg = 1;
constexpr int kDefaultDpi = 300;

// The I/O parameter set of a document: what the last load found, what the next
// save writes, and the options of both. Field names are the ones the stored
// formats and the batches speak of.
struct IOParams {
    int Width = 0;
    int Height = 0;
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    int DpiX = 96;
    int DpiY = 96;
    // The stored form of the resolution, when the file had one; DpiX and DpiY
    // are its whole numbers.
    std::optional<ResolutionInfo> PSD_Resolution;
    std::string FileName;  // UTF-8 path of the file last loaded or saved
    int FileType = 0;

    bool PSD_LoadLayers = false;
    bool PSD_ReplaceLayers = true;
    std::string PSD_SelectLayer;
    bool GetThumbnail = false;
    bool PSD_LargeDocumentFormat = false;
    bool IsNativePixelFormat = false;
    // Threads a PSD load may decode its layers' planes on and a save may draw
    // its merged image on: a command working on one page gives it the cores;
    // a batch of pages in parallel keeps 1.
    int PSD_Threads = 1;

    // Metadata carried from a loaded file to the saved one.
    IptcInfo IPTC_Info;
    std::string XMP_Info;
    std::vector<std::uint8_t> InputICCProfile;
    // Bytes of a profile the load dropped because the pixels were converted
    // out of the profile's colour space (a CMYK or grey profile does not
    // describe RGB pixels); 0 when none was.
    std::size_t DroppedICCProfileBytes = 0;
    std::shared_ptr<LayerImage> EXIF_Bitmap;  // embedded thumbnail; null when absent

    int JPEG_Quality = 80;
    int JPEG_Smooth = 0;

    // Emptied at the start of every load so metadata never passes between files.
    void ClearMetadata() {
        IPTC_Info.Clear();
        XMP_Info.clear();
        InputICCProfile.clear();
        DroppedICCProfileBytes = 0;
        PSD_Resolution.reset();
        EXIF_Bitmap.reset();
    }
};

}  // namespace pfg
