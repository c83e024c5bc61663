#!/usr/bin/python3
"""Reads a PSD/PSB with Debian's psd-tools and prints what it found, one fact
per line, for the independent reader test:

    version V
    size WIDTH HEIGHT CHANNELS DEPTH MODE
    layer LEFT TOP RIGHT BOTTOM OPACITY HIDDEN MASK_LEFT MASK_TOP MASK_RIGHT MASK_BOTTOM NAME_HEX
    merged HEX_OF_RGB_BYTES
    layerpixels INDEX HEX_OF_RGBA_BYTES
"""
import sys

from psd_tools import PSDImage


def main(path):
    psd = PSDImage.open(path)
    header = psd._record.header
    print("version", header.version)
    print("size", header.width, header.height, header.channels, header.depth, int(header.color_mode))
    info = psd._record.layer_and_mask_information.layer_info
    records = info.layer_records if info is not None and info.layer_records is not None else []
    for record in records:
        mask = record.mask_data
        rect = (mask.left, mask.top, mask.right, mask.bottom) if mask is not None else (0, 0, 0, 0)
        hidden = 1 if record.flags.visible is False else 0
        # psd-tools decodes the 8-bit name as Mac Roman; encoding it back gives the stored bytes.
        name = record.name.encode("macroman", errors="replace") if isinstance(record.name, str) else record.name
        print("layer", record.left, record.top, record.right, record.bottom, record.opacity, hidden,
              *rect, name.hex() or "-")
    merged = psd.topil()
    if merged is not None:
        print("merged", merged.convert("RGB").tobytes().hex())
    for index, layer in enumerate(psd.descendants()):
        image = layer.topil()
        if image is not None:
            print("layerpixels", index, image.convert("RGBA").tobytes().hex())


if __name__ == "__main__":
    main(sys.argv[1])
