#include "spreads/description_file.h"

#include <cstdint>
#include <span>

#include "imaging/file_bytes.h"
#include "psd/windows1252.h"

namespace pfg {

namespace {

std::string Line(std::string_view utf8) { return EncodeWindows1252(utf8, utf8.size()) + "\r\n"; }

}  // namespace

std::string DescriptionFileBytes(std::string_view leftStem, std::string_view rightStem,
                                 std::string_view backgroundFileName) {
    const std::string_view backgroundStem = backgroundFileName.size() <= 4
                                                ? std::string_view{}
                                                : backgroundFileName.substr(0, backgroundFileName.size() - 4);
    return Line(leftStem) + Line(rightStem) + Line(backgroundStem);
}

void WriteDescriptionFile(const std::filesystem::path& file, std::string_view leftStem, std::string_view rightStem,
                          std::string_view backgroundFileName) {
    const std::string text = DescriptionFileBytes(leftStem, rightStem, backgroundFileName);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    WriteFileReplacing(file, std::span<const std::uint8_t>(data, text.size()));
}

}  // namespace pfg
