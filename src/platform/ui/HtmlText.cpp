/*
 * Parses HTML with libxml2 and flattens the tree into one attributed string. Reader walks the
 * nodes in document order, appending text with its white space collapsed and noting which byte
 * ranges are bold. Its finish step, called once after the walk, trims the trailing line ends and
 * lays the bold font over those ranges.
 */
#include "platform/ui/HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace ui {
namespace {

// Bounds the recursion in walk, and so the stack that deeply nested input can use; children below
// this depth are left out.
constexpr int kMaxDepth = 256;

bool named(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0) return true;
    return false;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

class Reader {
public:
    explicit Reader(const TextAttributes& base) : base_(base) {}

    void walk(const xmlNode* node, bool bold, int depth) {
        // Siblings are handled by the loop and only children recurse, so a long flat document
        // costs no stack.
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                text(reinterpret_cast<const char*>(node->content), bold);
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) continue;
            // Content that is code, styling or document furniture never shows.
            if (named(node, {"script", "style", "head", "title", "noscript", "template", "iframe", "object", "embed",
                             "svg", "math", "select", "textarea"}))
                continue;
            if (named(node, {"br"})) {
                lineEnd();
                continue;
            }
            const bool block = named(node, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol",
                                            "blockquote", "section", "article", "table", "tr", "pre"});
            const bool strong = bold || named(node, {"b", "strong", "h1", "h2", "h3", "h4", "h5", "h6"});
            // Called before and after the content, yet adjacent or nested blocks get a single line
            // end between them, because paragraph adds none when the text already ends in one. A
            // br adds one every time, so two in a row leave a blank line.
            if (block) paragraph();
            if (depth < kMaxDepth) walk(node->children, strong, depth + 1);
            if (block) paragraph();
        }
    }

    AttributedString finish() {
        while (!text_.empty() && text_.back() == '\n') text_.pop_back();
        AttributedString result(text_, base_);
        for (const auto& [from, to] : boldRanges_) {
            if (from >= text_.size()) continue;
            const size_t end = std::min(to, text_.size());
            TextAttributes bold;
            bold.font = Font::boldSystem(base_.font ? base_.font->size : 17);
            // The ranges are byte offsets in UTF-8 but attributes take UTF-16 units: in "é x" with
            // bytes 2 to 4 bold, the range starts at 1 and has length 2.
            const size_t begin16 = utf16Length(text_.substr(0, from));
            result.addAttributes(bold, {begin16, utf16Length(text_.substr(from, end - from))});
        }
        return result;
    }

private:
    void text(const char* raw, bool bold) {
        if (!raw) return;
        const size_t start = text_.size();
        for (const char* c = raw; *c; ++c) {
            if (isSpace(*c)) {
                // Only remembered here and written before the next visible character, so runs
                // collapse to one space even across elements, and none appears at the start of a
                // line or the end of the text.
                pendingSpace_ = true;
                continue;
            }
            if (pendingSpace_ && !text_.empty() && text_.back() != '\n') text_ += ' ';
            pendingSpace_ = false;
            text_ += *c;
        }
        // A node of nothing but white space adds no characters and therefore no range.
        if (bold && text_.size() > start) boldRanges_.push_back({start, text_.size()});
    }
    void lineEnd() {
        text_ += '\n';
        pendingSpace_ = false;
    }
    void paragraph() {
        if (!text_.empty() && text_.back() != '\n') text_ += '\n';
        pendingSpace_ = false;
    }

    TextAttributes base_;
    std::string text_;
    bool pendingSpace_ = false;
    std::vector<std::pair<size_t, size_t>> boldRanges_;
};

}  // namespace

AttributedString attributedStringFromHTML(const std::string& html, const TextAttributes& base) {
    // htmlReadMemory takes the length as an int, so a longer input would not survive the cast
    // below.
    if (html.empty() || html.size() > static_cast<size_t>(INT_MAX)) return AttributedString(std::string(), base);
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                        HTML_PARSE_COMPACT;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options), &xmlFreeDoc);
    Reader reader(base);
    // Without a document the reader stays empty and finish returns empty text with the base
    // attributes.
    if (doc) reader.walk(doc->children, false, 0);
    return reader.finish();
}

}  // namespace ui
