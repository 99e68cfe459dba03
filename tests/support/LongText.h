#pragma once
// Texts for the tests of long text: a run with no break opportunity anywhere, a sentence of
// mixed scripts, figures and brackets, and a piece repeated to a size.
#include <cstddef>
#include <string>

namespace tallyo::test {

// A base64 blob: no break opportunity anywhere.
inline const std::string kBase64 = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw";
inline const std::string kSentence = "本计划书适用于重大疾病保险，年缴保费 12,000.00 元，保障期限至 70 周岁 (plan A-2026)。";

// `piece` repeated until the text holds at least `bytes` bytes.
inline std::string repeated(const std::string& piece, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

}  // namespace tallyo::test
