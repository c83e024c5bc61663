#!/usr/bin/env python3
"""Turns the timings of bench/run into bench/results.md (printed to stdout).

Arguments: times.tsv micro.json work-folder machine-line rounds repeats.
"""
import json
import statistics
import sys
from collections import defaultdict
from pathlib import Path

times_file, micro_file, work, machine, rounds, repeats = sys.argv[1:7]
PAGES = 20
PHOTOS_PER_PAGE = 6

runs = defaultdict(list)
for line in Path(times_file).read_text().splitlines():
    name, seconds, kb, cpu = line.split("\t")
    runs[name].append((float(seconds), int(kb), float(cpu)))


def secs(name):
    return statistics.median(r[0] for r in runs[name])


def peak_mb(name):
    return statistics.median(r[1] for r in runs[name]) / 1024


def cpu_secs(name):
    return statistics.median(r[2] for r in runs[name])


micro = {}
counters = {}
for b in json.loads(Path(micro_file).read_text())["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    micro[name] = b["real_time"] * scale
    counters[name] = b

# The floor pieces were timed in every round; their medians over the rounds.
floor_runs = defaultdict(list)
floor_cpu_runs = defaultdict(list)
for round_file in sorted(Path(work).glob("floor_*.json")):
    for b in json.loads(round_file.read_text())["benchmarks"]:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        floor_runs[b["name"]].append(b["real_time"] * scale)
        floor_cpu_runs[b["name"]].append(b["cpu_time"] * scale)
micro_cpu = {}
for name, values in floor_runs.items():
    micro[name] = statistics.median(values)
    micro_cpu[name] = statistics.median(floor_cpu_runs[name])

masks = dict(line.split() for line in Path(work, "masks.txt").read_text().splitlines())
raw_bytes = counters["BM_PackBitsEncode"]["raw_bytes"]
merged_bytes = counters["BM_PackBitsEncode"]["merged_bytes"]
raw_mb = raw_bytes / 2**20  # MiB, like peak_mb

# The floor of one page: unpacking its planes, packing them and the merged
# image, decoding the six photos and encoding the preview, each at the speed
# of its plain loop or of libjpeg-turbo, timed round by round with the commands.
floor = {
    "PSD decode (PackBits)": micro["BM_PackBitsDecode"],
    "PSD encode (PackBits, layers and merged image)": micro["BM_PackBitsEncode"] * (raw_bytes + merged_bytes) / raw_bytes,
    f"{PHOTOS_PER_PAGE} photo decodes (libjpeg-turbo)": PHOTOS_PER_PAGE * micro["BM_JpegDecodePhoto"],
    "preview encode (libjpeg-turbo)": micro["BM_JpegEncodePreview"],
}
floor_sum = sum(floor.values())
# The same in processor time, against prepare's processor time: what other
# processes on the machine take from either side drops out.
encode_share = (raw_bytes + merged_bytes) / raw_bytes
floor_cpu_sum = (micro_cpu["BM_PackBitsDecode"] + micro_cpu["BM_PackBitsEncode"] * encode_share +
                 PHOTOS_PER_PAGE * micro_cpu["BM_JpegDecodePhoto"] + micro_cpu["BM_JpegEncodePreview"])
prepare_page_cpu = cpu_secs("prepare_jobs1") / PAGES
# The floor at reference rates of plain loops and libjpeg-turbo on a typical
# machine: PackBits decoding at 1.9 GB/s, encoding at 0.6 GB/s, 27 ms per
# 6-megapixel photo and 13 ms per preview.
reference_floor = raw_bytes / 1.9e9 + (raw_bytes + merged_bytes) / 0.6e9 + PHOTOS_PER_PAGE * 0.027 + 0.013

prepare_page = secs("prepare_jobs1") / PAGES
im_flatten_page = secs("im_flatten_set") / PAGES
im_page = im_flatten_page + secs("im_resave") + PHOTOS_PER_PAGE * secs("im_photo_resize")
# --jobs 1 gives its one page every core, so the scaling of pages in
# parallel is measured against one page at a time on one thread.
throughput = secs("prepare_one_core") / secs("prepare_jobs2")
one_page_peak = peak_mb("prepare_one_page")


def verdict(ok):
    return "met" if ok else "**missed**"


# Each ratio in wall time and in processor time: (name, wall, processor, target, bound, at most?).
def ratio(name, top, bottom, target, at_most):
    return [(name, secs(top) / secs(bottom), at_most, target),
            ("same in processor time", cpu_secs(top) / cpu_secs(bottom), at_most, target)]


def met(value, at_most, target):
    return value <= target if at_most else value >= target


# Prepare per page is the 20-page batch at --jobs 1 divided by its pages; the
# ImageMagick flatten is that of the one page, five runs a round.
targets = [
    ("Prepare per page ÷ ImageMagick flatten of that page", prepare_page / secs("im_flatten"), True, 0.2),
    ("same in processor time", prepare_page_cpu / cpu_secs("im_flatten"), True, 0.2),
    *ratio("ImageMagick flatten ÷ our flatten (one page, to JPEG)", "im_flatten", "ours_flatten", 8, False),
    *ratio("ImageMagick round trip ÷ our resave", "im_resave", "ours_resave", 5, False),
    ("Peak memory of one page's prepare ÷ raw planes", one_page_peak / raw_mb, True, 1.2),
    ("Throughput --jobs 2 ÷ one page at a time on one core", throughput, False, 1.9),
    *ratio("Window open (file chosen to first paint) ÷ our flatten", "window_open", "ours_flatten", 1.2, True),
]
targets = [(name, value, ("≤ " if at_most else "≥ ") + f"{target:g}", met(value, at_most, target))
           for name, value, at_most, target in targets]
# The bounds of the step before, kept to show where the floor stands.
earlier = [
    ("Prepare per page ÷ floor sum", prepare_page / floor_sum, "≤ 1.5", prepare_page / floor_sum <= 1.5),
    ("same in processor time", prepare_page_cpu / floor_cpu_sum, "≤ 1.5", prepare_page_cpu / floor_cpu_sum <= 1.5),
    ("ImageMagick per page ÷ prepare per page", im_page / prepare_page, "≥ 4", im_page / prepare_page >= 4),
]
out = []
out.append("# Benchmark results\n")
out.append(f"Machine: {machine}.\n")
out.append(f"Written by `bench/run`: {rounds} rounds, commands alternating within each round, medians; "
           f"one-page commands run {repeats} times in a row per round and are given per run. "
           f"Set: {PAGES} pages of 2480 × 1748 (16 layers once loaded: 10 content layers and 6 masks), "
           f"{raw_bytes / 1e6:.1f} MB of raw planes per page, 20 photos of 6 megapixels.\n")
out.append("## Commands\n")
out.append("| command | median s | processor s | peak MiB |")
out.append("|---|---:|---:|---:|")
labels = {
    "prepare_jobs1": f"plateforge-cli prepare, {PAGES} pages, --jobs 1",
    "prepare_jobs2": f"plateforge-cli prepare, {PAGES} pages, --jobs 2",
    "prepare_one_core": f"plateforge-cli prepare, {PAGES} pages, --jobs 1 confined to one core (taskset)",
    "prepare_one_page": "plateforge-cli prepare, 1 page",
    "im_flatten_set": f"ImageMagick flatten to JPEG, {PAGES} pages",
    "ours_flatten": "plateforge-cli flatten, 1 page",
    "im_flatten": "ImageMagick flatten to JPEG, 1 page",
    "ours_resave": "plateforge-cli resave, 1 page",
    "im_resave": "ImageMagick convert page.psd out.psd, 1 page",
    "im_photo_resize": "ImageMagick decode and -sample of one photo",
    "window_open": "window view: template chosen to first paint (timed inside the program)",
}
for key, label in labels.items():
    out.append(f"| {label} | {secs(key):.3f} | {cpu_secs(key):.3f} | {peak_mb(key):.0f} |")
out.append("")
out.append("## Floor of one page\n")
out.append("| piece | ms |")
out.append("|---|---:|")
for piece, seconds in floor.items():
    out.append(f"| {piece} | {seconds * 1e3:.1f} |")
out.append(f"| **floor sum** | **{floor_sum * 1e3:.1f}** |")
out.append(f"| floor sum, processor time | {floor_cpu_sum * 1e3:.1f} |")
out.append(f"| floor sum at reference rates (PackBits 1.9 / 0.6 GB/s, 27 ms a photo, 13 ms a preview) | "
           f"{reference_floor * 1e3:.1f} |")
out.append(f"| prepare per page (--jobs 1) | {prepare_page * 1e3:.1f} |")
out.append(f"| prepare per page (--jobs 1), processor time | {cpu_secs('prepare_jobs1') / PAGES * 1e3:.1f} |")
out.append(f"| ImageMagick per page (flatten + round trip + {PHOTOS_PER_PAGE} photo resizes) | {im_page * 1e3:.1f} |")
out.append("")
out.append("## Targets\n")
out.append("| ratio | value | target | |")
out.append("|---|---:|---|---|")
for name, value, target, ok in targets:
    out.append(f"| {name} | {value:.2f} | {target} | {verdict(ok)} |")
out.append("")
out.append("Against the floor, as the step before measured it:\n")
out.append("| ratio | value | bound | |")
out.append("|---|---:|---|---|")
for name, value, target, ok in earlier:
    out.append(f"| {name} | {value:.2f} | {target} | {verdict(ok)} |")
out.append("")
out.append(f"--jobs 1, which lends its one page both cores, gives {secs('prepare_one_core') / secs('prepare_jobs1'):.2f} × "
           f"the throughput of one page at a time on one core; --jobs 2 gives "
           f"{secs('prepare_jobs1') / secs('prepare_jobs2'):.2f} × that of --jobs 1.\n")
out.append(f"Masks after a round trip of the page ({masks.get('page', '?')} in the original): "
           f"ours {masks.get('ours', '?')}, ImageMagick {masks.get('im', '?')}.\n")
out.append("## Micro-benchmarks (medians of 5)\n")
out.append("| benchmark | ms | rate |")
out.append("|---|---:|---|")
for name, b in counters.items():
    if "bytes_per_second" in b:
        rate = f"{b['bytes_per_second'] / 1e9:.2f} GB/s"
    elif "items_per_second" in b:
        rate = f"{b['items_per_second'] / 1e6:.0f} Mpx/s"
    else:
        rate = ""
    out.append(f"| {name} | {micro[name] * 1e3:.2f} | {rate} |")
notes = Path(__file__).with_name("notes.md")
if notes.exists():
    out.append("")
    out.append(notes.read_text().rstrip())
print("\n".join(out))
