#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pfg {

// The spread's description file (i_j.ini). Despite its extension it is not an
// INI file: exactly three lines, each ended by CR LF, in Windows-1252 (the code
// page of the studio's machines): the left template's stem, the right
// template's stem, and the background picture's file name less its last four
// characters. When a name holds a character Windows-1252 cannot, the whole
// file is UTF-8 instead, behind a byte-order mark, so that every name still
// names its file.
std::string DescriptionFileBytes(std::string_view leftStem, std::string_view rightStem,
                                 std::string_view backgroundFileName);

// Creates or overwrites the file. Raises ErrorKind::Io naming the file and the
// system's reason when it cannot be written completely.
void WriteDescriptionFile(const std::filesystem::path& file, std::string_view leftStem, std::string_view rightStem,
                          std::string_view backgroundFileName);

}  // namespace pfg
