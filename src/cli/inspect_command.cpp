/*
 * Implements the "inspect" command, which reports on one PSD or PSB file as plain text or as a
 * single JSON object. RunInspect first reads the fixed-size header with its own stream, then loads
 * the whole document with layers through the PSD loader, and stores both in an Inspection.
 * PrintText and PrintJson turn that into output and share small helpers for mode and unit names,
 * folder paths, vector-mask notes and the count of unknown blend modes. The report is built in a
 * string stream, so nothing reaches stdout until all of it is formatted. A static CommandRegistrar
 * makes the command known to main.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "document/blend_mode_keys.h"
#include "document/layered_document.h"
#include "io/error.h"
#include "io/input_stream.h"
#include "preparation/opacity_markers.h"
#include "psd/psd_header.h"
#include "psd/psd_loader.h"

namespace pfg::cli {
namespace {

// Printed after every usage error in RunInspect. It is also handed to the registrar, which lets
// main print it for --help.
constexpr const char* kUsage =
    "usage: plateforge-cli inspect [--json] FILE\n"
    "\n"
    "Prints the header of a PSD or PSB, the resources found (resolution, sizes\n"
    "of the ICC profile, IPTC and XMP data, the thumbnail) and the layers as a\n"
    "replacing load leaves them: index, name, position, size, opacity (value,\n"
    "stored byte and percent), visible, mask, cropped, locked, pixel format,\n"
    "whether the layer has transparency, its blend mode and clipping, a mask's\n"
    "default colour and switch, and the folders the layer sits in. Blend modes\n"
    "drawn as normal for want of a formula are counted.\n"
    "\n"
    "  --json   one JSON object instead of text\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it was not, 2 for wrong usage.\n";

// The header's colour-mode number indexes the table directly. Values 0 to 9 get a name; negatives
// and anything from 10 up print "Unknown".
const char* ModeName(int mode) {
    static const std::array<const char*, 10> kNames = {"Bitmap", "Grayscale", "Indexed", "RGB", "CMYK", "Mode5",
                                                       "Mode6", "Multichannel", "Duotone", "Lab"};
    return mode >= 0 && mode < 10 ? kNames[static_cast<std::size_t>(mode)] : "Unknown";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// The stored opacity byte: the loader divides it by 255, so this recovers it exactly.
int OpacityByte(const Layer& layer) { return static_cast<int>(layer.Opacity * 255.0 + 0.5); }

// Unit code 2 is the only one named per centimetre; any other code, including unknown ones, reads
// as per inch. This names only the display unit, because the printed figures come from
// HorizontalDpi and VerticalDpi.
const char* ResolutionUnitName(int unit) { return unit == 2 ? "pixels per cm" : "pixels per inch"; }

// Slot 0 is filler so that unit codes 1 to 5 index the table directly; 0 and anything above 5
// print "?".
const char* SizeUnitName(int unit) {
    static const std::array<const char*, 6> kNames = {"?", "inches", "cm", "points", "picas", "columns"};
    return unit >= 1 && unit <= 5 ? kNames[static_cast<std::size_t>(unit)] : "?";
}

// "Album" / "Left page" with each folder's state where it differs from a plain one.
std::string GroupPath(const Layer& layer) {
    // Folders are joined in the order layer.Groups holds them. A layer in no folder returns an
    // empty string, which the callers avoid by checking Groups first.
    std::string path;
    for (const LayerGroup& g : layer.Groups) {
        if (!path.empty()) path += " / ";
        path += "\"" + g.Name + "\"";
        std::string notes;
        // A folder counts as plain when it is visible, has opacity byte 255 and uses blend "pass",
        // and only departures from that are listed. For example, a hidden folder with byte 128
        // prints as "Album" (hidden, opacity byte 128).
        if (!g.Visible) notes += "hidden";
        if (g.Opacity != 255) notes += (notes.empty() ? "" : ", ") + std::string("opacity byte ") + std::to_string(g.Opacity);
        if (g.BlendMode != "pass") notes += (notes.empty() ? "" : ", ") + std::string("blend ") + g.BlendMode;
        if (!notes.empty()) path += " (" + notes + ")";
    }
    return path;
}

// "vector mask of 2 subpaths (inverted, density 128)": what shapes the layer.
std::string VectorMaskText(const VectorMask& mask) {
    std::string notes;
    // Joins notes with ", ". Density 255 is the unmarked value, so only other densities are noted.
    auto note = [&notes](const std::string& text) { notes += (notes.empty() ? "" : ", ") + text; };
    if (mask.StartsFilled) note("starts filled");
    if (mask.Inverted) note("inverted");
    if (mask.Disabled) note("disabled");
    if (mask.InPixels) note("drawn into the stored pixels");
    if (mask.Density != 255) note("density " + std::to_string(mask.Density));
    return "vector mask of " + std::to_string(mask.Subpaths.size()) + " subpaths" +
           (notes.empty() ? "" : " (" + notes + ")");
}

// Layers and folders whose blend key drawing does not know; each folder counts once.
int UnknownBlendModes(const LayeredDocument& document) {
    // Mask layers are skipped, which matches the text report, where masks show no blend mode.
    int count = 0;
    std::set<int> folders;
    for (int i = 0; i < document.LayersCount(); ++i) {
        const Layer& l = document.Layers(i);
        if (l.IsMask) continue;
        if (!IsKnownBlendMode(l.BlendMode)) ++count;
        for (const LayerGroup& g : l.Groups) {
            // A folder shared by several layers appears in each layer's Groups. insert(...).second
            // is true only the first time an Id is seen, so three layers in one unknown-mode
            // folder add 1, not 3. The Id, not the name, decides whether two entries are the same
            // folder.
            if (!IsKnownBlendMode(g.BlendMode) && folders.insert(g.Id).second) ++count;
        }
    }
    return count;
}

// Holds the raw header, read before loading, together with the loaded document, so each printer
// takes a single argument.
struct Inspection {
    TPSDHeader header;
    LayeredDocument document;
};

// A file shorter than the header throws a Format error rather than parsing a partial buffer.
// ParsePsdHeader decodes the fields only after a full read.
TPSDHeader ReadHeaderOnly(const std::filesystem::path& file) {
    FileInputStream stream(file);
    std::array<std::uint8_t, kPsdHeaderBytes> bytes{};
    if (stream.Read(bytes) != bytes.size()) {
        throw Error(ErrorKind::Format, file.string() + ": file is truncated: the header needs 26 bytes");
    }
    return ParsePsdHeader(bytes);
}

void PrintText(std::ostream& out, const std::string& file, const Inspection& in) {
    const TPSDHeader& h = in.header;
    const IOParams& p = in.document.Params();
    out << file << "\n"
        << "  version " << h.Version << (h.Version == 2 ? " (PSB)" : " (PSD)") << ", " << h.Columns << " x "
        << h.Rows << ", depth " << h.Depth << ", mode " << h.Mode << " " << ModeName(h.Mode) << ", channels "
        << h.Channels << "\n"
        << "  resolution " << p.DpiX << " x " << p.DpiY << " dpi";
    // PSD_Resolution is present only when the file stored a resolution resource. The first pair
    // printed is the document's DpiX and DpiY; the parenthesis adds the stored values, always in
    // pixels per inch, plus the units they are shown in.
    if (const auto& r = p.PSD_Resolution) {
        out << " (stored " << r->HorizontalDpi() << " x " << r->VerticalDpi() << " pixels per inch, shown in "
            << ResolutionUnitName(r->hResUnit) << ", sizes in " << SizeUnitName(r->widthUnit) << ")";
    }
    out << "\n  ICC profile " << p.InputICCProfile.size() << " bytes";
    // A nonzero count means a profile was read but not kept.
    if (p.DroppedICCProfileBytes > 0) {
        out << " (a profile of " << p.DroppedICCProfileBytes
            << " bytes was dropped: it is not an RGB profile and the pixels were converted to RGB)";
    }
    // The IPTC figure is the size after re-serializing the parsed data, not a length read from the
    // file.
    out << ", IPTC " << p.IPTC_Info.Serialize().size() << " bytes, XMP " << p.XMP_Info.size() << " bytes, thumbnail ";
    if (p.EXIF_Bitmap) {
        out << p.EXIF_Bitmap->Width() << " x " << p.EXIF_Bitmap->Height() << "\n";
    } else {
        out << "none\n";
    }
    out << "  layers " << in.document.LayersCount() << ", unknown blend modes " << UnknownBlendModes(in.document)
        << " (drawn as normal)\n";
    for (int i = 0; i < in.document.LayersCount(); ++i) {
        const Layer& l = in.document.Layers(i);
        out << "  [" << i << "] \"" << l.Name << "\" at (" << l.PosX << ", " << l.PosY << ") " << l.Width()
            << " x " << l.Height() << ", opacity " << l.Opacity << " (byte " << OpacityByte(l) << ", "
            << OpacityPercent(l) << "%)"
            << ", visible " << Bool(l.Visible) << ", mask " << Bool(l.IsMask) << ", cropped " << Bool(l.Cropped)
            << ", locked " << Bool(l.Locked) << ", " << PixelFormatName(l.Image.Format()) << ", alpha "
            << Bool(l.Image.HasAlpha());
        // Each layer gets either the mask fields or the blend and clipping fields, never both.
        if (l.IsMask) {
            out << ", default colour " << int{l.MaskDefaultColor} << ", disabled " << Bool(l.MaskDisabled);
            if (l.MaskDensity != 255) out << ", density " << int{l.MaskDensity};
        } else {
            out << ", blend \"" << l.BlendMode << "\", clipped " << Bool(l.Clipped);
        }
        if (!l.Groups.empty()) out << ", in " << GroupPath(l);
        if (l.Vector) out << ", " << VectorMaskText(*l.Vector);
        out << "\n";
    }
}

void PrintJson(std::ostream& out, const Inspection& in) {
    const TPSDHeader& h = in.header;
    const IOParams& p = in.document.Params();
    // Unlike the text form, this emits every mask and blend field for every layer, whatever IsMask
    // is. The resolution keys appear only when the resource exists.
    out << "{\"version\":" << h.Version << ",\"width\":" << h.Columns << ",\"height\":" << h.Rows
        << ",\"depth\":" << h.Depth << ",\"mode\":" << h.Mode << ",\"channels\":" << h.Channels
        << ",\"dpiX\":" << p.DpiX << ",\"dpiY\":" << p.DpiY;
    if (const auto& r = p.PSD_Resolution) {
        out << ",\"resolutionX\":" << r->HorizontalDpi() << ",\"resolutionY\":" << r->VerticalDpi()
            << ",\"resolutionUnit\":" << r->hResUnit << ",\"sizeUnit\":" << r->widthUnit;
    }
    out << ",\"iccProfileBytes\":" << p.InputICCProfile.size()
        << ",\"droppedIccProfileBytes\":" << p.DroppedICCProfileBytes
        << ",\"unknownBlendModes\":" << UnknownBlendModes(in.document) << ",\"layers\":[";
    for (int i = 0; i < in.document.LayersCount(); ++i) {
        const Layer& l = in.document.Layers(i);
        // The leading comma is written before every layer but the first, keeping the array valid
        // JSON with no trailing comma. The groups array below does the same.
        out << (i ? "," : "") << "{\"index\":" << i << ",\"name\":" << JsonString(l.Name) << ",\"x\":" << l.PosX
            << ",\"y\":" << l.PosY << ",\"width\":" << l.Width() << ",\"height\":" << l.Height()
            << ",\"opacity\":" << l.Opacity << ",\"opacityByte\":" << OpacityByte(l)
            << ",\"opacityPercent\":" << OpacityPercent(l) << ",\"visible\":" << Bool(l.Visible)
            << ",\"isMask\":" << Bool(l.IsMask) << ",\"cropped\":" << Bool(l.Cropped)
            << ",\"locked\":" << Bool(l.Locked) << ",\"pixelFormat\":"
            << JsonString(std::string(PixelFormatName(l.Image.Format()))) << ",\"hasAlpha\":"
            << Bool(l.Image.HasAlpha()) << ",\"blendMode\":" << JsonString(l.BlendMode)
            << ",\"clipped\":" << Bool(l.Clipped) << ",\"maskDefaultColor\":" << int{l.MaskDefaultColor}
            << ",\"maskDisabled\":" << Bool(l.MaskDisabled) << ",\"maskDensity\":" << int{l.MaskDensity}
            << ",\"vectorMask\":";
        // A layer without a vector mask gets "vectorMask":null, so the key is always present.
        if (const auto& v = l.Vector) {
            out << "{\"subpaths\":" << v->Subpaths.size() << ",\"startsFilled\":" << Bool(v->StartsFilled)
                << ",\"inverted\":" << Bool(v->Inverted) << ",\"disabled\":" << Bool(v->Disabled)
                << ",\"inPixels\":" << Bool(v->InPixels) << ",\"density\":" << int{v->Density} << "}";
        } else {
            out << "null";
        }
        out << ",\"groups\":[";
        for (std::size_t g = 0; g < l.Groups.size(); ++g) {
            const LayerGroup& group = l.Groups[g];
            out << (g ? "," : "") << "{\"id\":" << group.Id << ",\"name\":" << JsonString(group.Name)
                << ",\"visible\":" << Bool(group.Visible) << ",\"opacityByte\":" << int{group.Opacity}
                << ",\"blendMode\":" << JsonString(group.BlendMode) << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}

// Any argument longer than one character that starts with '-' is an unknown option, so a lone "-"
// counts as a file name. Exactly one file must remain.
int RunInspect(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> files;
    for (const auto& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "plateforge-cli inspect: unknown option '" << arg << "'\n" << kUsage;
            return kExitUsage;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1) {
        std::cerr << "plateforge-cli inspect: expected one FILE\n" << kUsage;
        return kExitUsage;
    }
    Inspection in;
    // The header is read before the loader runs. A short file therefore throws out of RunInspect
    // here, instead of the loader reporting a plain failure.
    in.header = ReadHeaderOnly(files[0]);
    // Layers are loaded and replace whatever the document held, so the report shows them as a
    // replacing load leaves them.
    in.document.Params().PSD_LoadLayers = true;
    in.document.Params().PSD_ReplaceLayers = true;
    // A false return from the loader means an unsupported file; it is reported here with the
    // failure exit status and nothing is printed to stdout.
    if (!LoadFromFilePSD(in.document, files[0])) {
        std::cerr << "plateforge-cli inspect: " << files[0]
                  << ": not a PSD document of a supported version, channel count, depth or mode\n";
        return kExitFailed;
    }
    std::ostringstream out;
    // Ten significant digits show opacity doubles closely, for example 128/255 prints as
    // 0.5019607843.
    out.precision(10);
    if (json) {
        PrintJson(out, in);
    } else {
        PrintText(out, files[0], in);
    }
    std::cout << out.str();
    return kExitOk;
}

// This anonymous-namespace object registers the command during static initialization, before main
// runs.
const CommandRegistrar kRegistrar({"inspect", "print the header, resources and layers of a PSD or PSB", kUsage,
                                   &RunInspect});

}  // namespace
}  // namespace pfg::cli
