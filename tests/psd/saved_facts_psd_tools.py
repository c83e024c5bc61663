#!/usr/bin/python3
"""Reads PSD/PSB files with Debian's psd-tools and prints, for each, what a
resave must keep, one fact per line, for the corpus resave test:

    file PATH
    canvas WIDTH HEIGHT MODE
    resolution H_FIXED H_UNIT WIDTH_UNIT V_FIXED V_UNIT HEIGHT_UNIT | resolution none
    icc SIZE COLOUR_SPACE SHA256 | icc none
    record uUNICODE_NAME_HEX|- pPASCAL_NAME_HEX BLEND_KEY CLIPPING SECTION_TYPE
    member NAME_HEX FOLDERS   (each layer that is not a folder, bottom first;
                               FOLDERS is "-" or the enclosing folders, outermost
                               first, as NAME_HEX:VISIBLE:OPACITY joined by "/")
    error MESSAGE   (psd-tools could not read the file)
"""
import hashlib
import sys

from psd_tools import PSDImage
from psd_tools.constants import Resource, Tag


def text(name):
    """psd-tools leaves a surrogate pair as two characters and a writer's
    closing NUL in place; join the one and drop the other."""
    return name.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace").rstrip("\0")


def records_of(psd):
    info = psd._record.layer_and_mask_information.layer_info
    if info is not None and info.layer_records is not None and len(info.layer_records) > 0:
        return info.layer_records
    # Photoshop keeps the layers of 16-bit documents in an "Lr16" block.
    blocks = psd._record.layer_and_mask_information.tagged_blocks
    for tag in (Tag.LAYER_16, Tag.LAYER_32):
        if blocks is not None and tag in blocks:
            return blocks.get_data(tag).layer_records or []
    return []


def facts(path):
    psd = PSDImage.open(path)
    header = psd._record.header
    print("canvas", header.width, header.height, int(header.color_mode))
    resources = psd.image_resources
    res = resources.get_data(Resource.RESOLUTION_INFO) if Resource.RESOLUTION_INFO in resources else None
    if res is None:
        print("resolution none")
    else:
        print("resolution", res.horizontal, int(res.horizontal_unit), int(res.width_unit), res.vertical,
              int(res.vertical_unit), int(res.height_unit))
    icc = resources.get_data(Resource.ICC_PROFILE) if Resource.ICC_PROFILE in resources else None
    if icc:
        space = icc[16:20].decode("latin-1").strip() or "-"
        print("icc", len(icc), space, hashlib.sha256(icc).hexdigest())
    else:
        print("icc none")
    for record in records_of(psd):
        unicode_name = None
        if record.tagged_blocks is not None and Tag.UNICODE_LAYER_NAME in record.tagged_blocks:
            unicode_name = text(record.tagged_blocks.get_data(Tag.UNICODE_LAYER_NAME))
        # psd-tools decodes the 8-bit name as Mac Roman; encoding it back gives the stored bytes.
        pascal = record.name.encode("macroman", errors="replace") if isinstance(record.name, str) else record.name
        blend = record.blend_mode.value.decode("latin-1") if hasattr(record.blend_mode, "value") else "????"
        unicode_field = "u" + unicode_name.encode("utf-8").hex() if unicode_name is not None else "-"
        section = 0
        if record.tagged_blocks is not None and Tag.SECTION_DIVIDER_SETTING in record.tagged_blocks:
            section = int(record.tagged_blocks.get_data(Tag.SECTION_DIVIDER_SETTING).kind)
        print("record", unicode_field, "p" + pascal.hex(),
              blend.replace(" ", "_"), int(record.clipping), section)
    for layer in psd.descendants(include_clip=False):
        if layer.is_group():
            continue
        folders = []
        parent = layer.parent
        while parent is not None and parent is not psd:
            folders.insert(0, "%s:%d:%d" % (text(parent.name).encode("utf-8").hex(), int(parent.visible), parent.opacity))
            parent = parent.parent
        print("member", "u" + text(layer.name).encode("utf-8").hex(), "/".join(folders) or "-")


def main(paths):
    for path in paths:
        print("file", path)
        try:
            facts(path)
        except Exception as error:  # one unreadable file must not hide the others
            print("error", type(error).__name__, str(error).replace("\n", " "))
        sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv[1:])
