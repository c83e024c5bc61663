// A save on several threads packs the layers' channel blocks ahead on helper
// threads: whatever the thread count, the file, its progress reports and its
// errors are those of the one-thread save.
#include <gtest/gtest.h>

#include <string>

#include "io/error.h"
#include "psd/psd_blocks_ahead.h"
#include "psd/psd_channel_block.h"
#include "psd/write_test_documents.h"

namespace pfg {
namespace {

using test::AddLayer;
using test::Bytes;
using test::SetBase;
using test::WriteAndParse;

void AddTranslucency(Layer& layer) {
    AlphaChannel& alpha = layer.Image.Alpha();
    for (int y = 0; y < layer.Height(); ++y) {
        for (int x = 0; x < layer.Width(); ++x) alpha.Row(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 3);
    }
}

Layer& AddMask(LayeredDocument& doc, int x, int y, int w, int h) {
    Layer& mask = AddLayer(doc, x, y, w, h, PixelFormat::pf8g);
    mask.IsMask = true;
    mask.Visible = false;
    return mask;
}

// Layers of unequal sizes, so that helpers and the calling thread finish
// their blocks out of order; a mask, a translucent layer and an empty one.
void BuildPage(LayeredDocument& doc, PixelFormat format) {
    SetBase(doc, 90, 70, format);
    AddLayer(doc, 5, 4, 60, 40, format).Name = "frame";
    AddMask(doc, 5, 4, 60, 40);
    AddTranslucency(AddLayer(doc, 30, 20, 50, 45, format));
    AddLayer(doc, 2, 2, 0, 9, format);
    for (int i = 0; i < 5; ++i) AddLayer(doc, i * 3, i * 5, 11 + 9 * i, 7 + 4 * i, format);
    AddMask(doc, 0, 0, 30, 20);
}

void BuildFolders(LayeredDocument& doc) {
    BuildPage(doc, PixelFormat::pf24RGB);
    const LayerGroup outer{1, "outer", true, 255, "pass"};
    const LayerGroup inner{2, "inner", false, 128, "norm"};
    doc.Layers(1).Groups = {outer};
    doc.Layers(2).Groups = {outer};
    doc.Layers(3).Groups = {outer, inner};
    doc.Layers(5).Groups = {inner};
}

struct ThreadsCase {
    const char* name;
    void (*build)(LayeredDocument&);
    bool large;
};

TEST(WriteThreads, EveryThreadCountWritesTheOneThreadFile) {
    const ThreadsCase cases[] = {
        {"rgb", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf24RGB); }, false},
        {"rgb psb", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf24RGB); }, true},
        {"rgb 16-bit", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf48RGB); }, false},
        {"rgb 16-bit psb", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf48RGB); }, true},
        {"grey", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf8g); }, false},
        {"grey 16-bit", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pf16g); }, false},
        {"cmyk", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pfCMYK); }, false},
        {"lab", [](LayeredDocument& d) { BuildPage(d, PixelFormat::pfCIELab); }, false},
        {"folders", BuildFolders, false},
        {"one layer", [](LayeredDocument& d) { SetBase(d, 40, 30); }, false},
    };
    for (const ThreadsCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredDocument one;
        c.build(one);
        const test::WriteResult want = WriteAndParse(one, c.large);
        ASSERT_FALSE(want.psd.records.empty());
        for (int threads : {2, 3, 4}) {
            SCOPED_TRACE(threads);
            LayeredDocument doc;
            c.build(doc);
            doc.Params().PSD_Threads = threads;
            const test::WriteResult got = WriteAndParse(doc, c.large);
            EXPECT_EQ(got.bytes, want.bytes);
            EXPECT_EQ(got.progress, want.progress);
        }
    }
}

// Rows of noise with runs, different for every block and row.
PsdChannelBlock NoiseBlock(int index, int height, std::size_t rowBytes) {
    PsdChannelBlock block;
    block.height = height;
    block.rowBytes = rowBytes;
    block.slotPosition = 4 * static_cast<std::uint64_t>(index);
    block.build = [index](int y, std::span<std::uint8_t> row) {
        std::uint32_t state = static_cast<std::uint32_t>(index * 7919 + y * 104729 + 1);
        for (std::size_t x = 0; x < row.size(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = (state >> 30) == 0 && x > 0 ? row[x - 1] : static_cast<std::uint8_t>(state >> 24);
        }
    };
    return block;
}

// What reached the stream up to the end of the last block written whole;
// bytes of a failed block are never part of a kept file.
struct Written {
    Bytes bytes;
    std::size_t blocksWritten = 0;
    std::string failure;
    ErrorKind kind = ErrorKind::Internal;
};

template <typename WriteAll>
Written WriteBlocks(std::size_t count, WriteAll writeAll) {
    MemoryOutputStream out("page.psd");
    for (std::size_t i = 0; i < count; ++i) WriteBE(out, 0, 4);  // the length slots
    Written w;
    std::uint64_t end = out.Size();
    try {
        writeAll(out, [&] {
            ++w.blocksWritten;
            end = out.Size();
        });
    } catch (const Error& e) {
        w.failure = e.what();
        w.kind = e.Kind();
    }
    w.bytes.assign(out.Data().begin(), out.Data().begin() + static_cast<std::ptrdiff_t>(end));
    return w;
}

Written WriteOneByOne(const std::vector<PsdChannelBlock>& blocks) {
    return WriteBlocks(blocks.size(), [&](OutputStream& out, auto written) {
        for (const PsdChannelBlock& block : blocks) {
            PsdRowWriter rows(out, false, block.rowBytes);
            PsdPatchBlockLength(out, block, PsdPackChannelBlock(rows, block), false);
            written();
        }
    });
}

Written WriteAhead(const std::vector<PsdChannelBlock>& blocks, int threads) {
    return WriteBlocks(blocks.size(), [&](OutputStream& out, auto written) {
        PsdBlocksAhead ahead(out, false, blocks, threads);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ahead.WriteNext();
            written();
        }
    });
}

// A block that fails, on whichever thread packs it, fails the save when its
// turn to be written comes, with the message a one-thread save gives, and
// after exactly the blocks before it are in the file.
TEST(WriteThreads, BlockFailuresAreRaisedInFileOrder) {
    struct Case {
        const char* name;
        std::size_t failing;  // index of the failing block; none when past the end
        PsdChannelBlock (*broken)(int index);
    };
    const Case cases[] = {
        {"all good", 99, nullptr},
        {"row packs beyond a PSD row count", 5,
         [](int index) { return NoiseBlock(index, 3, 70000); }},
        {"row cannot be built", 9,
         [](int index) {
             PsdChannelBlock block = NoiseBlock(index, 20, 300);
             block.build = [](int y, std::span<std::uint8_t>) {
                 if (y == 4) throw Error(ErrorKind::Format, "page.psd: row 4 cannot be built");
             };
             return block;
         }},
        {"first block fails", 0,
         [](int index) { return NoiseBlock(index, 2, 72000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PsdChannelBlock> blocks;
        for (int i = 0; i < 14; ++i) {
            const auto index = static_cast<std::size_t>(i);
            blocks.push_back(index == c.failing ? c.broken(i) : NoiseBlock(i, 10 + 13 * (i % 4), 40 + 97 * (i % 3)));
        }
        const Written want = WriteOneByOne(blocks);
        EXPECT_EQ(want.blocksWritten, std::min(c.failing, blocks.size()));
        for (int threads : {1, 2, 3, 4}) {
            SCOPED_TRACE(threads);
            const Written got = WriteAhead(blocks, threads);
            EXPECT_EQ(got.blocksWritten, want.blocksWritten);
            EXPECT_EQ(got.failure, want.failure);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.bytes, want.bytes);
        }
    }
}

}  // namespace
}  // namespace pfg
