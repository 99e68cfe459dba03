#pragma once
// An edited text laid out by the same Pango rules that draw it (a text field's one line, a text
// view's wrapped lines), to find where the caret and the selection fall and which position a
// point hits. Positions count UTF-16 units of the text, as TextRange does, and always fall
// between whole characters: never inside a surrogate pair or a grapheme (a letter with its
// accents, an emoji sequence). Points are in the layout's own space: (0, 0) is the top left of
// its box (`width` wide when set).
//
// Wrapped text is laid out in pieces of a bounded size, each starting where a line starts, so
// laying out costs time in step with the text's length: Pango's own wrapping of a run with no
// break opportunity costs the square of the run. A run with no break opportunity breaks between
// characters (no hyphen is added: the lines show only what the text holds), each line holding
// as much as fits, as Pango breaks it. A layout made from the one before it lays out again only
// the lines a change reaches and keeps the rest.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/TextMeasure.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"

namespace render {

class Canvas;

// The attributed string's runs as layouts and the canvas take them.
std::vector<TextRun> runsOf(const ui::AttributedString& text);

struct TextLayoutSource {
    std::string text;
    ui::Font font;
    std::vector<TextRun> runs;
    // 0: one line however long (a text field: line breaks in it show as symbols); otherwise
    // the width lines wrap at.
    double width = 0;
    // Where lines sit within `width`.
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    double lineSpacing = 0;
    double kern = 0;

    bool operator==(const TextLayoutSource&) const = default;
};

class TextLayout {
public:
    // `budget`, when not 0, lets laying out stop between pieces once it has handed Pango that
    // many characters: the layout then holds the text's first lines only (complete() is false,
    // and length, size and positions are those of what it holds), and continuing() lays out
    // more. A long text is laid out so a slice at a time, each bounded, rather than in one go.
    // (The source is taken as it is given: a long text moved in is not copied.)
    explicit TextLayout(TextLayoutSource source, size_t budget = 0);
    // The same, keeping what `previous` laid out where the text did not change (when only the
    // text differs and it has no runs). A `previous` that stopped early gives what it holds.
    TextLayout(TextLayoutSource source, const TextLayout& previous, size_t budget = 0);
    // The layout of `stopped`'s text from where it stopped, up to another `budget` (0: to the
    // end): its pieces, and those that follow them.
    static TextLayout continuing(const TextLayout& stopped, size_t budget);
    // The lines of `of`'s wrapped text laid out apart from the rest, from the start of the
    // paragraph holding byte `byte` (unit `unit`, a character's start), up to `budget`
    // characters handed to Pango: a paragraph's lines are the same whatever precedes it, so
    // positions there (the next and previous ones, words, lines' ends, a column on another of
    // its lines) are answered as the whole layout answers them, while the lines before it are
    // still to be laid out. Its points are its own (its first line's top is 0), and it answers
    // only within what it holds, from start() on. Paragraphs with no letter before it are taken
    // in, as they run the way the one before them does; none when the paragraph starts more than
    // `farthest` bytes before `byte`, or the text is a field's one line.
    static std::optional<TextLayout> apart(const TextLayout& of, size_t byte, size_t unit, size_t farthest, size_t budget);
    // Frees `layout` a piece at a time, each under the measuring lock, where it is the layout's
    // only holder (else only lets go of it): a thread that frees a long text's layout (millions
    // of small blocks, seconds of work) keeps others from laying out text no longer than a
    // piece's freeing takes. Pieces another layout shares stay with it.
    static void freeInSteps(std::shared_ptr<const TextLayout>&& layout);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // What was laid out.
    const TextLayoutSource& source() const;
    // Whether it reaches the text's end (a budget may have stopped it before).
    bool complete() const;
    // UTF-16 units of the text (of its part laid out, when not complete).
    size_t length() const;
    // Where its first line starts: 0 but for lines laid out apart.
    size_t start() const;
    // Characters Pango was handed to make this layout's own pieces (not those it kept from the
    // layout before it): a bounded number per piece, each piece holding some of the text.
    size_t work() const;
    // The laid-out size; an empty text is one line high.
    ui::Size size() const;

    // The position nearest the point (the start or end of the line it is level with).
    size_t indexAt(ui::Point point) const;
    // The caret at `index`: its x, the top of its line and the line's height, 0 wide.
    ui::Rect caretRect(size_t index) const;
    // Boxes covering the range, one per line it spans.
    std::vector<ui::Rect> selectionRects(ui::TextRange range) const;

    // The next and previous positions, by grapheme (the end and the start when there is none).
    size_t nextPosition(size_t index) const;
    size_t previousPosition(size_t index) const;
    // The end of the word at or after `index`, the start of the word at or before it.
    size_t nextWordEnd(size_t index) const;
    size_t previousWordStart(size_t index) const;
    // The first and last positions of the line holding `index` (the last stays on that line:
    // before a line break, and before the space or character a wrapped line breaks after).
    size_t lineStart(size_t index) const;
    size_t lineEnd(size_t index) const;
    // The position nearest `x` on the line `lines` below the one holding `index` (above when
    // negative); the start of the text above the first line, its end below the last.
    size_t indexOnLine(size_t index, int lines, double x) const;

    // Draws the text with its box's top left at `origin`: the lines the canvas's clip reaches.
    void draw(Canvas& canvas, ui::Point origin, const ui::Color& colour) const;

private:
    TextLayout();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
