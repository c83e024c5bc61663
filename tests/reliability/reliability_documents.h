#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/layered_document.h"
#include "psd/psd_limits.h"

namespace pfg::test {

using Bytes = std::vector<std::uint8_t>;

// A named valid PSD or PSB written by SaveToFilePSD.
struct ValidFile {
    std::string name;
    Bytes bytes;
};

// An album page as designers make them: background, a photo frame with its
// mask, a hidden half-transparent decoration; in the given pixel format.
LayeredDocument AlbumPage(int widthPx, int heightPx, PixelFormat format = PixelFormat::pf24RGB);

// A handful of small valid files of different shapes: 8-bit RGB template (PSD
// and PSB), 16-bit layers, indexed and grey flat pictures.
std::vector<ValidFile> OurValidFiles(const std::filesystem::path& scratchFolder);

// Tight limits for the damage tests, and the largest single allocation a load
// under them may make (the largest plane or image the limits allow).
PsdLimits SweepLimits();
std::uint64_t SweepAllocationCeiling();

Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// Files in the folder (not recursive) whose names start with '.' and end in ".tmp":
// the atomic writer's temporary files.
std::vector<std::filesystem::path> TemporaryFiles(const std::filesystem::path& folder);

// Layer count, geometry, flags, names, pixels and opacity (to the file's byte) agree.
::testing::AssertionResult SameLayers(const LayeredDocument& a, const LayeredDocument& b);

}  // namespace pfg::test
