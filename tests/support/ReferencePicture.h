/*
 * Takes each pixel's largest channel difference, then limits both the average and the share of
 * clearly different pixels, reporting failures to the running gtest test as well as in the
 * returned outcome.
 */
#pragma once
// Compares a drawn picture with a stored one in tests/, allowing antialiasing and font-update
// noise but not a lost text, picture or colour. TALLYO_UPDATE_REFERENCE=1 stores the drawn one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/Image.h"

namespace tallyo::test {

// Stored means no comparison took place.
enum class ReferenceOutcome { Matches, Differs, Stored };

// `relative` is a path under tests/ (e.g. "render/reference/login_like.png").
inline ReferenceOutcome compareWithReference(const render::ImagePtr& drawn, const std::string& relative) {
    const std::string reference = (std::filesystem::path(TALLYO_SOURCE_DIR) / "tests" / relative).string();
    if (!drawn) {
        ADD_FAILURE() << "nothing was drawn";
        return ReferenceOutcome::Differs;
    }
    if (const char* update = std::getenv("TALLYO_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        std::ofstream(reference, std::ios::binary) << drawn->encodePNG();
        return ReferenceOutcome::Stored;
    }
    render::ImagePtr stored = render::Image::fromFile(reference);
    // Sizes must agree first, because the loop reads both pictures at the drawn one's coordinates.
    if (!stored || stored->pixelWidth() != drawn->pixelWidth() || stored->pixelHeight() != drawn->pixelHeight()) {
        ADD_FAILURE() << "no stored picture of the drawn size at " << reference;
        return ReferenceOutcome::Differs;
    }
    double total = 0;
    long far = 0;
    const long pixels = long(drawn->pixelWidth()) * drawn->pixelHeight();
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            render::Pixel a = drawn->pixel(x, y), b = stored->pixel(x, y);
            // The largest difference, not the mean, so a change in one channel counts fully: green
            // 10 against 70 gives 60, which is far.
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            total += d;
            if (d > 48) ++far;
        }
    EXPECT_LT(total / double(pixels), 1.0);
    // Catches small, strong changes the average hides: in 200x100 pixels, 40 that differ by 255
    // average only 0.51, yet their share reaches 0.002 and fails.
    EXPECT_LT(double(far) / double(pixels), 0.002) << far << " pixels differ clearly";
    // EXPECT_LT does not return, so the limits are repeated here; change both places together.
    return (total / double(pixels) < 1.0 && double(far) / double(pixels) < 0.002) ? ReferenceOutcome::Matches
                                                                                   : ReferenceOutcome::Differs;
}

}  // namespace tallyo::test
