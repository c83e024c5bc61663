#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pfg {

// The file name as error messages show it: absolute, as the user would find it.
std::string DisplayPath(const std::filesystem::path& file);

// Reads a whole file. A file that cannot be opened or read raises ErrorKind::Io
// naming the file and the system's reason; one above maxBytes raises ErrorKind::Limit.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, std::uint64_t maxBytes);

// Replaces the file by the bytes through an AtomicFileWriter, so that readers
// never see half a file. A file that cannot be created raises ErrorKind::Io:
// "Cannot create file \"<path>\". <reason>".
void WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace pfg
