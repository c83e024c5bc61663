/*
 * Tests SavePreviewJpeg, which writes a document's picture as a baseline JPEG with fixed preview
 * settings, and FlattenToPreviewJpeg, which merges the layers while the rows are being encoded.
 * Files are read back with libjpeg, split into marker segments with test::ReadSegments, and
 * compared byte for byte with test::ReferencePreviewJpeg. ICC, IPTC and XMP data from the
 * document's IOParams travel in APP2, APP13 and APP1 segments without changing the scan, and a
 * successful save records the file name, type and settings in those parameters. Failures throw
 * Error naming the file and leave the stored file name as it was.
 */
#include "imaging/preview_jpeg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/flatten_alongside.h"
#include "imaging/jpeg_codec.h"
#include "imaging/layer_drawing.h"
#include "imaging/layers_merge_all.h"
#include "imaging_fixtures.h"
#include "io/error.h"
#include "support/temp_dir.h"

namespace pfg {
namespace {

using test::Bytes;
using test::Segment;

// 37 x 23: odd sizes, so the 16 x 16 blocks of 4:2:0 are padded on both axes.
LayeredDocument FlattenedDocument() {
    // A default LayeredDocument already has layer 0, whose image is replaced here.
    LayeredDocument doc;
    LayerImage image(37, 23, PixelFormat::pf24RGB);
    for (std::size_t i = 0; i < image.Pixels().size(); ++i)
        image.Pixels()[i] = static_cast<std::uint8_t>((i * 29) % 251);
    doc.Layers(0).Image = std::move(image);
    return doc;
}

struct Decoded {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // Reads only the header, which already gives the markers, sampling factors and quantization
    // tables; jpeg_mem_src reads from the caller's buffer, so data must outlive this object.
    explicit Decoded(const Bytes& data) {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
    }
    ~Decoded() { jpeg_destroy_decompress(&cinfo); }
};

// The tables libjpeg itself makes for jpeg_set_quality(70, TRUE).
std::vector<std::vector<UINT16>> QualityTables(int quality) {
    // A compressor is set up only so jpeg_set_quality scales libjpeg's standard tables; table 0
    // serves luminance and table 1 chrominance, 64 entries each.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline tables, limiting every entry to 1 to 255.
    jpeg_set_quality(&cinfo, quality, TRUE);
    std::vector<std::vector<UINT16>> tables;
    for (int t = 0; t < 2; ++t)
        tables.emplace_back(cinfo.quant_tbl_ptrs[t]->quantval, cinfo.quant_tbl_ptrs[t]->quantval + 64);
    jpeg_destroy_compress(&cinfo);
    return tables;
}

TEST(PreviewJpeg, WritesLibjpegsPreviewSettings) {
    test::TempDir dir;
    LayeredDocument doc = FlattenedDocument();
    int pumps = 0;
    // The callback is called during saving; its count is checked below.
    SavePreviewJpeg(doc, dir / "page.jpg", [&] { ++pumps; });
    const Bytes file = test::ReadAll((dir / "page.jpg").string());

    Decoded d(file);
    EXPECT_TRUE(d.cinfo.saw_JFIF_marker);
    EXPECT_EQ(d.cinfo.density_unit, 1);
    EXPECT_EQ(d.cinfo.X_density, 72);
    EXPECT_EQ(d.cinfo.Y_density, 72);
    EXPECT_EQ(d.cinfo.jpeg_color_space, JCS_YCbCr);
    ASSERT_EQ(d.cinfo.num_components, 3);
    // Luma sampled 2 x 2 against 1 x 1 for both colour components is 4:2:0 subsampling.
    EXPECT_EQ(d.cinfo.comp_info[0].h_samp_factor, 2);
    EXPECT_EQ(d.cinfo.comp_info[0].v_samp_factor, 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(d.cinfo.comp_info[c].h_samp_factor, 1);
        EXPECT_EQ(d.cinfo.comp_info[c].v_samp_factor, 1);
    }
    EXPECT_FALSE(d.cinfo.progressive_mode);
    EXPECT_FALSE(d.cinfo.arith_code);
    const auto tables = QualityTables(70);
    for (int t = 0; t < 2; ++t) {
        ASSERT_NE(d.cinfo.quant_tbl_ptrs[t], nullptr);
        EXPECT_EQ(std::vector<UINT16>(d.cinfo.quant_tbl_ptrs[t]->quantval, d.cinfo.quant_tbl_ptrs[t]->quantval + 64),
                  tables[static_cast<std::size_t>(t)])
            << "table " << t;
    }
    // Smoothing, integer DCT and the standard Huffman tables leave no trace a
    // decoder reports; the whole file equal to libjpeg driven directly proves them.
    EXPECT_EQ(file, test::ReferencePreviewJpeg(doc.Layers(0).Image));

    // Saving also stores the settings used, the file name and the file type in the document's
    // parameters.
    const IOParams& params = doc.Params();
    EXPECT_EQ(params.DpiX, 72);
    EXPECT_EQ(params.DpiY, 72);
    EXPECT_EQ(params.JPEG_Quality, 70);
    EXPECT_EQ(params.JPEG_Smooth, 3);
    EXPECT_EQ(params.FileName, (dir / "page.jpg").string());
    EXPECT_EQ(params.FileType, kFileTypeJpeg);
    // Here the callback runs twice; when the file cannot be created it runs only once.
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

TEST(PreviewJpeg, NoMetadataMeansOnlyTheJfifSegment) {
    test::TempDir dir;
    LayeredDocument doc = FlattenedDocument();
    SavePreviewJpeg(doc, dir / "plain.jpg");
    std::vector<int> appMarkers;
    for (const Segment& s : test::ReadSegments(test::ReadAll((dir / "plain.jpg").string()))) {
        // APP0 to APP15 are markers 0xE0 to 0xEF.
        if (s.marker >= 0xE0 && s.marker <= 0xEF) appMarkers.push_back(s.marker);
    }
    // With no ICC, IPTC or XMP data only the JFIF APP0 is written.
    EXPECT_EQ(appMarkers, std::vector<int>{0xE0});
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(PreviewJpeg, CarriesIccIptcAndXmpInTheirUsualSegments) {
    test::TempDir dir;
    LayeredDocument doc = FlattenedDocument();
    IOParams& params = doc.Params();
    params.InputICCProfile.resize(70000);  // two chunks: 65519 + 4481 bytes
    // Values i % 253 make the two chunks' data differ, so a swapped or dropped chunk is caught.
    for (std::size_t i = 0; i < params.InputICCProfile.size(); ++i)
        params.InputICCProfile[i] = static_cast<std::uint8_t>(i % 253);
    // 5 + 5, 5 + 3 and 5 + 4 bytes: 27 in all, odd, so the resource needs its pad byte.
    params.IPTC_Info.Records() = {{2, 5, Text("Title")}, {2, 120, Text("Cap")}, {2, 25, Text("abcd")}};
    params.XMP_Info = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    SavePreviewJpeg(doc, dir / "meta.jpg");

    const Bytes iptc = params.IPTC_Info.Serialize();
    ASSERT_EQ(iptc.size() % 2, 1u);
    std::vector<Segment> apps;
    for (const Segment& s : test::ReadSegments(test::ReadAll((dir / "meta.jpg").string()))) {
        if (s.marker >= 0xE0 && s.marker <= 0xEF) apps.push_back(s);
    }
    // Expected order: JFIF, XMP, the two ICC chunks, then the Photoshop segment.
    ASSERT_EQ(apps.size(), 5u);
    EXPECT_EQ(apps[0].marker, 0xE0);
    EXPECT_EQ(Bytes(apps[0].payload.begin(), apps[0].payload.begin() + 5), Text(std::string_view("JFIF\0", 5)));

    EXPECT_EQ(apps[1].marker, 0xE1);
    // 29 bytes: the namespace URI and its terminating zero, followed directly by the packet with
    // no terminator.
    Bytes xmp = Text(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29));
    const Bytes packet = Text(params.XMP_Info);
    xmp.insert(xmp.end(), packet.begin(), packet.end());
    EXPECT_EQ(apps[1].payload, xmp);

    Bytes profile;
    for (int chunk = 0; chunk < 2; ++chunk) {
        const Segment& s = apps[static_cast<std::size_t>(2 + chunk)];
        EXPECT_EQ(s.marker, 0xE2);
        ASSERT_GT(s.payload.size(), 14u);
        // Each chunk starts with the 12-byte ICC_PROFILE tag, then a 1-based sequence number and
        // the total chunk count, 14 bytes before the profile data.
        EXPECT_EQ(Bytes(s.payload.begin(), s.payload.begin() + 12), Text(std::string_view("ICC_PROFILE\0", 12)));
        EXPECT_EQ(s.payload[12], chunk + 1);
        EXPECT_EQ(s.payload[13], 2);
        profile.insert(profile.end(), s.payload.begin() + 14, s.payload.end());
    }
    // A full chunk fills its segment: 65535 less the 2-byte length field is 65533, of which 65519
    // is profile data.
    EXPECT_EQ(apps[2].payload.size(), 65533u);
    EXPECT_EQ(profile, params.InputICCProfile);

    EXPECT_EQ(apps[4].marker, 0xED);
    // 14 bytes of signature, "8BIM", resource id 0x0404 and an empty name padded to two bytes make
    // the 22-byte header.
    Bytes photoshop =
        Text(std::string_view("Photoshop 3.0\0"
                              "8BIM\x04\x04\0\0",
                              22));
    const auto size = static_cast<std::uint32_t>(iptc.size());
    // The big-endian length counts the IPTC data only; the pad byte after it is not included.
    for (int shift = 24; shift >= 0; shift -= 8) photoshop.push_back(static_cast<std::uint8_t>(size >> shift));
    photoshop.insert(photoshop.end(), iptc.begin(), iptc.end());
    photoshop.push_back(0);  // resource data padded to even length
    EXPECT_EQ(apps[4].payload, photoshop);

    // The pixels are those of the plain preview: metadata never changes the scan.
    const LayerImage withMeta = DecodeJpeg(test::ReadAll((dir / "meta.jpg").string()), "meta");
    LayeredDocument plainDoc = FlattenedDocument();
    SavePreviewJpeg(plainDoc, dir / "plain.jpg");
    EXPECT_EQ(withMeta.Pixels(), DecodeJpeg(test::ReadAll((dir / "plain.jpg").string()), "plain").Pixels());
}

TEST(PreviewJpeg, XmpBeyondOneSegmentIsLeftOut) {
    test::TempDir dir;
    LayeredDocument doc = FlattenedDocument();
    doc.Params().XMP_Info.assign(65505, 'x');  // one byte more than fits behind the 29-byte header
    SavePreviewJpeg(doc, dir / "big-xmp.jpg");
    for (const Segment& s : test::ReadSegments(test::ReadAll((dir / "big-xmp.jpg").string()))) {
        EXPECT_NE(s.marker, 0xE1);
    }
    // 65504 bytes plus the 29-byte header make 65533, the largest payload, so this packet fits in
    // one segment; the larger one above is dropped, not split.
    doc.Params().XMP_Info.assign(65504, 'x');
    SavePreviewJpeg(doc, dir / "full-xmp.jpg");
    int xmpSegments = 0;
    for (const Segment& s : test::ReadSegments(test::ReadAll((dir / "full-xmp.jpg").string()))) {
        xmpSegments += s.marker == 0xE1;
    }
    EXPECT_EQ(xmpSegments, 1);
}

TEST(PreviewJpeg, FileThatCannotBeCreatedNamesFileAndReason) {
    test::TempDir dir;
    LayeredDocument doc = FlattenedDocument();
    // Set beforehand so the check below shows that a failed save leaves the file name unchanged.
    doc.Params().FileName = "before.psd";
    const auto file = dir / "no-such-folder" / "page.jpg";
    try {
        SavePreviewJpeg(doc, file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Io);
        // The message quotes the full path and adds the system's reason.
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + file.string() + "\". No such file or directory");
    }
    EXPECT_EQ(doc.Params().FileName, "before.psd");
}

// Flattening while the rows are encoded: a file that cannot be written still
// leaves the document flattened, as flattening first and then saving does.
TEST(PreviewJpeg, FlattenedWhileEncodedEvenWhenTheFileFails) {
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        test::TempDir dir;
        LayeredDocument doc = FlattenedDocument();
        // At PosX 30 the 9 x 30 top layer runs past the 37 x 23 page's right and bottom edges, so
        // it is clipped, and half opacity blends it with the layer below.
        LayerImage top(9, 30, PixelFormat::pf24RGB);
        std::fill(top.Pixels().begin(), top.Pixels().end(), 200);
        doc.LayersInsert(1, std::make_unique<Layer>());
        doc.Layers(1).Image = std::move(top);
        doc.Layers(1).PosX = 30;
        doc.Layers(1).Opacity = 0.5;
        // The expected picture is drawn before the call, from the document still holding both
        // layers.
        const LayerImage want = DrawLayers(doc);
        int pumps = 0;
        const auto file = dir / "no-such-folder" / "page.jpg";
        // With one thread and with two, the document must end with a single layer holding exactly
        // that picture.
        EXPECT_THROW(FlattenToPreviewJpeg(doc, file, threads, [&] { ++pumps; }), Error);
        EXPECT_EQ(pumps, 1) << "before the encoding; the failure ends the rest";
        ASSERT_EQ(doc.LayersCount(), 1);
        EXPECT_EQ(doc.Layers(0).Image.Pixels(), want.Pixels());

        // A one-layer document saved this way must match the reference made after a separate
        // LayersMergeAll, so flattening during encoding gives the same file.
        LayeredDocument again = FlattenedDocument();
        FlattenToPreviewJpeg(again, dir / "page.jpg", threads);
        LayeredDocument flat = FlattenedDocument();
        LayersMergeAll(flat);
        EXPECT_EQ(test::ReadAll((dir / "page.jpg").string()), test::ReferencePreviewJpeg(flat.Layers(0).Image));
    }
}

TEST(PreviewJpeg, ReplacesAnExistingFileAndConvertsOtherFormats) {
    test::TempDir dir;
    test::WriteAll((dir / "old.jpg").string(), Bytes(200000, 0x11));
    LayeredDocument doc;
    // A pf8g picture has to be converted before encoding; JPEG loss allows the grey read back to
    // be one step off.
    doc.Layers(0).Image.Allocate(16, 16, PixelFormat::pf8g);
    std::fill(doc.Layers(0).Image.Pixels().begin(), doc.Layers(0).Image.Pixels().end(), 100);
    SavePreviewJpeg(doc, dir / "old.jpg");
    const LayerImage back = DecodeJpeg(test::ReadAll((dir / "old.jpg").string()), "old.jpg");
    EXPECT_EQ(back.Width(), 16);
    EXPECT_NEAR(test::PixelAt(back, 5, 5).green, 100, 1);
}

TEST(PreviewJpeg, EmptyPictureIsAnErrorNamingTheFile) {
    test::TempDir dir;
    LayeredDocument doc;
    try {
        SavePreviewJpeg(doc, dir / "empty.jpg");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("empty.jpg"), std::string::npos) << e.what();
    }
    // The error comes before any file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.jpg"));
}

// A reader that waits for rows past the page's end gets an error, not a
// wait for ever, and the document is still flattened.
TEST(FlattenAlongside, WaitPastTheLastRowRaises) {
    LayeredDocument doc = FlattenedDocument();
    const LayerImage want = DrawLayers(doc);
    try {
        // The callback stands in for the encoder and waits for row Height() + 1, a row that is
        // never produced.
        FlattenAlongside(doc, DocumentPage(doc), [](const LayerImage& picture, const RowWait& wait) {
            wait(picture.Height() + 1);
            return std::vector<std::uint8_t>{};
        });
        ADD_FAILURE() << "the wait returned";
    } catch (const Error& e) {
        // The wait must throw with kind Internal instead of blocking.
        EXPECT_EQ(e.Kind(), ErrorKind::Internal);
    }
    ASSERT_EQ(doc.LayersCount(), 1);
    EXPECT_EQ(doc.Layers(0).Image.Pixels(), want.Pixels());
}

}  // namespace
}  // namespace pfg
