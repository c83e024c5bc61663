#pragma once

#include <span>

#include "imaging/picture_loader.h"

namespace pfg {

// ".psd" and ".psb" for the picture loader: detected by the header test and
// loaded as the file's merged composite, converted to pf24RGB.
const PictureFormat& PsdPictureFormat();

// The default formats followed by PSD.
std::span<const PictureFormat> AllPictureFormats();

}  // namespace pfg
