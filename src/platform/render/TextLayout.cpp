#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/render/Canvas.h"
#include "platform/render/PangoText.h"

namespace render {

namespace {

double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }
int pangoUnits(double points) {
    return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE));
}

}  // namespace

struct TextLayout::Impl {
    TextLayoutSource source;
    // The text as laid out: what Pango cannot show (a byte that is not UTF-8, a NUL) becomes
    // U+FFFD, one per UTF-16 unit the app counts for it, so positions stay the app's.
    std::string clean;
    std::vector<size_t> bytes;  // byte offset of each character, and the end
    std::vector<size_t> units;  // UTF-16 offset of each character, and the end
    pango::LayoutPtr layout;    // on the measuring context: used under measureLock()

    // The character holding UTF-16 `unit` (a unit inside a pair gives the pair).
    size_t charOf(size_t unit) const {
        auto at = std::upper_bound(units.begin(), units.end(), unit);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - units.begin()) - 1));
    }
    size_t charOfByte(size_t byte) const {
        auto at = std::upper_bound(bytes.begin(), bytes.end(), byte);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - bytes.begin()) - 1));
    }
    int byteOf(size_t unit) const { return static_cast<int>(bytes[charOf(unit)]); }
    size_t unitOfByte(size_t byte) const { return units[charOfByte(byte)]; }
    size_t chars() const { return units.size() - 1; }

    void configure(PangoLayout* target) const {
        TextOptions options;
        options.maxWidth = source.width;
        options.numberOfLines = 0;
        options.lineSpacing = source.lineSpacing;
        options.kern = source.kern;
        pango::setUp(target, clean, source.font, options);
        pango::applyRuns(target, source.runs);
        if (source.width > 0) {
            switch (source.alignment) {
            case ui::TextAlignment::Center: pango_layout_set_alignment(target, PANGO_ALIGN_CENTER); break;
            case ui::TextAlignment::Right: pango_layout_set_alignment(target, PANGO_ALIGN_RIGHT); break;
            case ui::TextAlignment::Justified: pango_layout_set_justify(target, TRUE); break;
            default: pango_layout_set_alignment(target, PANGO_ALIGN_LEFT); break;
            }
        } else {
            pango_layout_set_single_paragraph_mode(target, TRUE);
        }
    }

    const PangoLogAttr* attrs(int* count) const { return pango_layout_get_log_attrs_readonly(layout.get(), count); }

    // The unit index of the first character after `index` whose attributes `stop` accepts (the
    // end when none does), and of the last one before character `c` (the start when none does).
    // Callers hold the measure lock.
    template <class Stop>
    size_t forwardTo(size_t index, Stop stop) const {
        int count = 0;
        const PangoLogAttr* attrs = this->attrs(&count);
        size_t c = charOf(index) + 1;
        while (c < chars() && !stop(attrs[c])) ++c;
        return units[std::min(c, chars())];
    }
    template <class Stop>
    size_t backwardFrom(size_t c, Stop stop) const {
        if (c == 0) return 0;
        int count = 0;
        const PangoLogAttr* attrs = this->attrs(&count);
        --c;
        while (c > 0 && !stop(attrs[c])) --c;
        return units[c];
    }

    // The line holding byte `byte` and its index (the last line for the end).
    PangoLayoutLine* lineAt(size_t unit, int* number) const {
        int line = 0, x = 0;
        pango_layout_index_to_line_x(layout.get(), byteOf(unit), FALSE, &line, &x);
        if (number) *number = line;
        return pango_layout_get_line_readonly(layout.get(), line);
    }

    // The top and bottom of line `number`.
    std::pair<int, int> lineYRange(int number) const {
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        for (int i = 0; i < number; ++i)
            if (!pango_layout_iter_next_line(iter)) break;
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        pango_layout_iter_free(iter);
        return {top, bottom};
    }

    // `position` kept on line `number`: the end of a wrapped line is the next line's start,
    // where the caret would show, so it stays before the character the line breaks after
    // (a space, mostly). The end of a line that ends in a line break is before the break.
    size_t onLine(int number, size_t position) const {
        const int count = pango_layout_get_line_count(layout.get());
        if (number + 1 >= count) return position;
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), number);
        PangoLayoutLine* next = pango_layout_get_line_readonly(layout.get(), number + 1);
        const size_t start = unitOfByte(static_cast<size_t>(line->start_index));
        const size_t end = unitOfByte(static_cast<size_t>(line->start_index + line->length));
        if (position < end) return position;
        if (pango_layout_line_is_paragraph_start(next)) return end;
        int n = 0;
        const PangoLogAttr* logAttrs = attrs(&n);
        size_t c = charOf(end);
        if (c > 0) --c;
        while (c > 0 && !logAttrs[c].is_cursor_position) --c;
        return std::max(start, units[c]);
    }

    // A position from Pango's answer (a grapheme's byte index and how far into it).
    size_t positionOf(int index, int trailing) const {
        size_t c = charOfByte(static_cast<size_t>(std::max(0, index)));
        return units[std::min(chars(), c + static_cast<size_t>(std::max(0, trailing)))];
    }
};

namespace {

// The text with what Pango cannot show replaced, keeping the app's unit count of each character
// (ui::utf8Offset's reading: a malformed byte is one unit).
void cleanText(const std::string& text, std::string& clean, std::vector<size_t>& bytes, std::vector<size_t>& units) {
    size_t unit = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool whole = need > 0 && i + need <= text.size();
        for (size_t k = 1; whole && k < need; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (!whole) need = 1;
        size_t count = whole && need == 4 ? 2 : 1;
        bool shown = whole && c != 0 && g_utf8_validate(text.data() + i, static_cast<gssize>(need), nullptr);
        if (shown) {
            bytes.push_back(clean.size());
            units.push_back(unit);
            clean.append(text, i, need);
        } else {
            for (size_t k = 0; k < count; ++k) {
                bytes.push_back(clean.size());
                units.push_back(unit + k);
                clean += "\xEF\xBF\xBD";
            }
        }
        unit += count;
        i += need;
    }
    bytes.push_back(clean.size());
    units.push_back(unit);
}

}  // namespace

TextLayout::TextLayout(const TextLayoutSource& source) : impl_(std::make_unique<Impl>()) {
    impl_->source = source;
    cleanText(source.text, impl_->clean, impl_->bytes, impl_->units);
    std::lock_guard lock(pango::measureLock());
    impl_->layout = pango::measuringLayout();
    impl_->configure(impl_->layout.get());
}

TextLayout::~TextLayout() {
    if (impl_ && impl_->layout) {
        std::lock_guard lock(pango::measureLock());
        impl_->layout.reset();
    }
}

TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&& other) noexcept {
    if (this != &other) {
        TextLayout gone(std::move(*this));
        impl_ = std::move(other.impl_);
    }
    return *this;
}

const TextLayoutSource& TextLayout::source() const { return impl_->source; }

size_t TextLayout::length() const { return impl_->units.back(); }

ui::Size TextLayout::size() const {
    std::lock_guard lock(pango::measureLock());
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout.get(), nullptr, &logical);
    return {points(logical.width), points(logical.height)};
}

size_t TextLayout::indexAt(ui::Point point) const {
    std::lock_guard lock(pango::measureLock());
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(impl_->layout.get(), pangoUnits(point.x), pangoUnits(point.y), &index, &trailing);
    int line = 0, x = 0;
    pango_layout_index_to_line_x(impl_->layout.get(), index, FALSE, &line, &x);
    return impl_->onLine(line, impl_->positionOf(index, trailing));
}

ui::Rect TextLayout::caretRect(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    PangoRectangle strong;
    pango_layout_get_cursor_pos(impl_->layout.get(), impl_->byteOf(std::min(index, length())), &strong, nullptr);
    return {points(strong.x), points(strong.y), 0, points(strong.height)};
}

namespace {

// Whether the iterator's line ends its paragraph (a line break or the text's end follows it).
bool endsParagraph(PangoLayoutIter* iter) {
    PangoLayoutIter* next = pango_layout_iter_copy(iter);
    bool ends = !pango_layout_iter_next_line(next) ||
                pango_layout_line_is_paragraph_start(pango_layout_iter_get_line_readonly(next));
    pango_layout_iter_free(next);
    return ends;
}

}  // namespace

std::vector<ui::Rect> TextLayout::selectionRects(ui::TextRange range) const {
    std::vector<ui::Rect> rects;
    size_t from = std::min(range.location, length());
    size_t to = std::min(range.end(), length());
    if (to <= from) return rects;
    std::lock_guard lock(pango::measureLock());
    const int start = impl_->byteOf(from), end = impl_->byteOf(to);
    PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        const int lineStart = line->start_index, lineEnd = line->start_index + line->length;
        if (lineEnd < start || lineStart >= end) continue;
        // Selected from this line's very end: only its line break is, when it has one.
        if (lineEnd == start && !endsParagraph(iter)) continue;
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        int* ranges = nullptr;
        int count = 0;
        // A selection that goes on past this line's end covers the rest of the line's width.
        pango_layout_line_get_x_ranges(line, std::max(start, lineStart), end > lineEnd ? G_MAXINT : end, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            double x0 = points(ranges[2 * i]), x1 = points(ranges[2 * i + 1]);
            if (x1 > x0) rects.push_back({x0, points(top), x1 - x0, points(bottom - top)});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

size_t TextLayout::nextPosition(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    return impl_->forwardTo(index, [](const PangoLogAttr& a) { return a.is_cursor_position; });
}

size_t TextLayout::previousPosition(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    size_t c = impl_->charOf(std::min(index, length()));
    if (impl_->units[c] < index) return impl_->units[c];  // from inside a pair: its start
    return impl_->backwardFrom(c, [](const PangoLogAttr& a) { return a.is_cursor_position; });
}

size_t TextLayout::nextWordEnd(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    return impl_->forwardTo(index, [](const PangoLogAttr& a) { return a.is_word_end; });
}

size_t TextLayout::previousWordStart(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    return impl_->backwardFrom(impl_->charOf(std::min(index, length())),
                               [](const PangoLogAttr& a) { return a.is_word_start; });
}

size_t TextLayout::lineStart(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    PangoLayoutLine* line = impl_->lineAt(std::min(index, length()), nullptr);
    return line ? impl_->unitOfByte(static_cast<size_t>(line->start_index)) : 0;
}

size_t TextLayout::lineEnd(size_t index) const {
    std::lock_guard lock(pango::measureLock());
    int number = 0;
    PangoLayoutLine* line = impl_->lineAt(std::min(index, length()), &number);
    if (!line) return length();
    return impl_->onLine(number, impl_->unitOfByte(static_cast<size_t>(line->start_index + line->length)));
}

size_t TextLayout::indexOnLine(size_t index, int lines, double x) const {
    std::lock_guard lock(pango::measureLock());
    int number = 0;
    impl_->lineAt(std::min(index, length()), &number);
    const int target = number + lines;
    if (target < 0) return 0;
    if (target >= pango_layout_get_line_count(impl_->layout.get())) return length();
    auto [top, bottom] = impl_->lineYRange(target);
    int at = 0, trailing = 0;
    pango_layout_xy_to_index(impl_->layout.get(), pangoUnits(x), (top + bottom) / 2, &at, &trailing);
    return impl_->onLine(target, impl_->positionOf(at, trailing));
}

void TextLayout::draw(Canvas& canvas, ui::Point origin, const ui::Color& colour) const {
    if (impl_->clean.empty()) return;
    cairo_t* cr = canvas.native();
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    // The layout the caret and clicks are found in is the one drawn: a long text is laid out
    // once, not again for drawing. Its lines are drawn as Pango draws a whole layout, but only
    // those the clip reaches (Cairo drops the glyphs of a long line that lie beside the clip).
    std::lock_guard lock(pango::measureLock());
    cairo_save(cr);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout.get());
    do {
        int lineTop = 0, lineBottom = 0;
        pango_layout_iter_get_line_yrange(iter, &lineTop, &lineBottom);
        if (origin.y + points(lineTop) >= bottom) break;
        if (origin.y + points(lineBottom) <= top) continue;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        cairo_move_to(cr, origin.x + points(logical.x), origin.y + points(pango_layout_iter_get_baseline(iter)));
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_restore(cr);
}

}  // namespace render
