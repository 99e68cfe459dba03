#pragma once
// Progressive JPEGs made of many scans that say nothing, written here rather than kept as files:
// a grey picture of one DC scan, then `acScans` AC scans of end-of-band runs. Each scan costs a
// decoder a pass over every block, yet takes only a few bytes, so a few hundred kilobytes make
// a decode of minutes where nothing bounds the scans.
#include <cstdint>
#include <string>

namespace tallyo::test {

inline std::string scanFloodJpeg(int width, int height, int acScans) {
    std::string out;
    auto u8 = [&](int value) { out += char(value & 0xFF); };
    auto u16 = [&](int value) {
        u8(value >> 8);
        u8(value);
    };
    // Entropy-coded bits, most significant first, a 0xFF byte followed by a stuffed zero, the
    // last byte padded with ones.
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            // Bits past the value's 32 are zeros: a long run of them codes every block's nothing.
            bits = (bits << 1) | (i < 32 ? (value >> i) & 1 : 0);
            if (++count == 8) {
                u8(int(bits));
                if (bits == 0xFF) u8(0);
                bits = 0;
                count = 0;
            }
        }
    };
    auto flush = [&] {
        if (count > 0) put(0xFF, 8 - count);
    };
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);

    u16(0xFFD8);
    // One quantisation table of ones.
    u16(0xFFDB), u16(67), u8(0);
    for (int i = 0; i < 64; ++i) u8(1);
    // A progressive frame of one component.
    u16(0xFFC2), u16(11), u8(8), u16(height), u16(width), u8(1), u8(1), u8(0x11), u8(0);
    // DC table 0: one code, "0", for a difference of nothing. AC table 0: fifteen 4-bit codes
    // for the end-of-band runs EOB0 to EOB14 (symbol k << 4: a run of 2^k plus k more bits).
    u16(0xFFC4), u16(2 + 17 + 1), u8(0x00), u8(1);
    for (int i = 1; i < 16; ++i) u8(0);
    u8(0);
    u16(0xFFC4), u16(2 + 17 + 15), u8(0x10), u8(0), u8(0), u8(0), u8(15);
    for (int i = 4; i < 16; ++i) u8(0);
    for (int k = 0; k < 15; ++k) u8(k << 4);
    auto scan = [&](int first, int last) {
        u16(0xFFDA), u16(8), u8(1), u8(1), u8(0x00), u8(first), u8(last), u8(0);
    };
    // The DC scan: every block grey.
    scan(0, 0);
    put(0, blocks);
    flush();
    // AC scans, each covering every block with as few end-of-band runs as it takes.
    for (int s = 0; s < acScans; ++s) {
        scan(1, 63);
        for (int left = blocks; left > 0;) {
            const int run = left < 32767 ? left : 32767;
            int k = 0;
            while ((2 << k) <= run) ++k;
            put(uint32_t(k), 4);
            put(uint32_t(run - (1 << k)), k);
            left -= run;
        }
        flush();
    }
    u16(0xFFD9);
    return out;
}

}  // namespace tallyo::test
