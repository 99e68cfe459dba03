#include "foundation/Pinyin.h"

#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <mutex>

namespace {

constexpr char16_t kFirst = 0x4E00;
constexpr char16_t kLast = 0x9FA6;  // the table's end mark: initial 0
constexpr size_t kCount = kLast - kFirst + 1;

using Table = std::array<int8_t, kCount>;

// The Chinese alphabetic index of ICU sorts by pinyin, so its A-Z bucket of a character is the
// initial of that character's reading (the same reading Han-Latin transliteration gives).
std::unique_ptr<Table> makeTable() {
    auto table = std::make_unique<Table>();
    table->fill(0);
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex index(icu::Locale("zh"), status);
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> immutable(index.buildImmutableIndex(status));
    if (U_FAILURE(status) || !immutable) return table;
    for (char16_t unit = kFirst; unit < kLast; ++unit) {
        icu::UnicodeString text(unit);
        int32_t bucketIndex = immutable->getBucketIndex(text, status);
        const icu::AlphabeticIndex::Bucket* bucket = immutable->getBucket(bucketIndex);
        if (U_FAILURE(status) || !bucket) {
            status = U_ZERO_ERROR;
            continue;
        }
        const icu::UnicodeString& label = bucket->getLabel();
        if (label.length() == 1) {
            char16_t letter = label.charAt(0);
            if (letter >= u'A' && letter <= u'Z') (*table)[unit - kFirst] = static_cast<int8_t>(letter - u'A' + 'a');
        }
    }
    return table;
}

const Table& table() {
    static std::once_flag once;
    static std::unique_ptr<Table> instance;
    std::call_once(once, [] { instance = makeTable(); });
    return *instance;
}

}  // namespace

int8_t pinyinInitial(char16_t unit) {
    if (unit >= kFirst && unit <= kLast) return table()[unit - kFirst];
    return static_cast<int8_t>(unit & 0xFF);
}
