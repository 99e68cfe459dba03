#pragma once
// JPEGs written by libjpeg itself in the codings a decoder must bound, rather than kept as files:
// arithmetic coding, progressive scans (libjpeg's own script, or one of a given number of
// successive-approximation scans), restart markers, colour at every pixel or at a quarter. The picture is grey where `rows` is not
// given, else the RGB rows it writes (a grey picture of refinement scans takes their average).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace tallyo::test {

struct JpegCoding {
    bool arithmetic = false;
    bool progressive = false;  // libjpeg's own progression
    // When not 0: a grey picture of one component coded in this many scans (at least 2): the DC
    // coefficients and then bands of AC ones, each sent a bit at a time.
    int refinementScans = 0;
    int restartInterval = 0;  // a restart marker after each this many blocks (units of all components)
    int quality = 90;
    bool fullChroma = false;  // colour at every pixel (4:4:4), rather than libjpeg's half a side (4:2:0)
};

inline std::string encodedJpeg(int width, int height, const JpegCoding& coding,
                               const std::function<void(int y, unsigned char* rgb)>& rows = {}) {
    struct Failure {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } failure;
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<Failure*>(common->err)->jump, 1);
    };
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<jpeg_scan_info> script;
    std::vector<unsigned char> row, rgb;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    const bool grey = coding.refinementScans > 0;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, coding.quality, TRUE);
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    info.restart_interval = unsigned(coding.restartInterval);
    if (coding.fullChroma && !grey) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (coding.progressive) jpeg_simple_progression(&info);
    if (grey) {
        // Each band is sent first at a precision of `al` bits less, then refined a bit a scan:
        // al + 1 scans. libjpeg allows ten bits less for eight-bit samples.
        auto band = [&](int first, int last, int al) {
            script.push_back({1, {0}, first, last, 0, al});
            for (int ah = al; ah > 0; --ah) script.push_back({1, {0}, first, last, ah, ah - 1});
        };
        const int total = coding.refinementScans;
        const int dc = std::min(11, total - 1);
        band(0, 0, dc - 1);
        int left = total - dc;
        const int bands = std::min(63, (left + 10) / 11);
        for (int b = 0; b < bands; ++b) {
            const int first = 1 + 63 * b / bands, last = 63 * (b + 1) / bands;
            const int scans = left / (bands - b);
            band(first, last, scans - 1);
            left -= scans;
        }
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    row.assign(size_t(width) * size_t(info.input_components), 128);
    if (grey && rows) rgb.assign(size_t(width) * 3, 0);
    for (int y = 0; y < height; ++y) {
        if (rows && !grey) rows(y, row.data());
        if (rows && grey) {
            rows(y, rgb.data());
            for (size_t x = 0; x < size_t(width); ++x)
                row[x] = (unsigned char)((rgb[x * 3] + rgb[x * 3 + 1] + rgb[x * 3 + 2]) / 3);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

}  // namespace tallyo::test
