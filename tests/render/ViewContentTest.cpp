/*
 * Draws small view trees off screen and judges them by the pixels that come out. The usual path is
 * a white root from `whiteRoot`, views added to it, and a snapshot at 2 pixels to the point. That
 * picture is then reduced to an ink box by `inkOf`, sampled at chosen points, or compared pixel by
 * pixel with a second picture. Expectations are in points, so half a point of tolerance is one
 * pixel. One test instead runs the shared `inkOutsideFrames` check over labels whose letters are
 * known to fit or to run out. Each test builds its own views, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/LabelInk.h"
#include "support/LongText.h"

using render::Pixel;

namespace {

struct Ink {
    // The box starts inside out, so the first inked pixel sets all four sides through min and max.
    // With no ink at all, right stays at -1, which is what any() looks for.
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Box of the pixels that differ from the white background, in points.
Ink inkOf(const render::ImagePtr& image, double scale) {
    // Left and top are the near edges of the outermost pixels and right and bottom the far edges,
    // hence the + 1: at scale 2, ink in pixel columns 40 to 99 gives left 20 and right 50.
    Ink ink;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Pixel p = image->pixel(x, y);
            // One channel at 250 or lower is enough to count as ink, so pure red (255, 0, 0)
            // counts, while the faintest antialiasing, above 250 in all three channels, does not.
            if (p.r > 250 && p.g > 250 && p.b > 250) continue;
            ink.left = std::min(ink.left, x / scale);
            ink.top = std::min(ink.top, y / scale);
            ink.right = std::max(ink.right, (x + 1) / scale);
            ink.bottom = std::max(ink.bottom, (y + 1) / scale);
        }
    return ink;
}

// The white fill matters: inkOf takes everything that is not near white for ink, and the colour
// checks further down expect white where nothing is drawn.
ui::ViewPtr whiteRoot(double w, double h) {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, h});
    root->setBackgroundColor(ui::Color::white());
    return root;
}

}  // namespace

TEST(ViewContent, LabelsSizedToFitDrawInsideTheirSize) {
    struct Case {
        std::string text;
        ui::Font font;
        int lines;
        // A width of 0 has the label measured with no width to wrap to; the other cases wrap at
        // the width given.
        double width;
    };
    const Case cases[] = {
        {"客户管理", ui::Font::named("FZLanTingHeiS-R-GB", 15), 1, 0},
        {"Agent Tools 2026", ui::Font::named("Arial-BoldMT", 18), 1, 0},
        {"保险计划书 Insurance plan proposals for the whole family, 每年保费 12,000.00 元, 保障至七十岁", ui::Font::system(14), 0, 200},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", ui::Font::system(16), 2, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = whiteRoot(400, 300);
        auto label = ui::make<ui::Label>(ui::Rect{20, 20, c.width > 0 ? c.width : 300, 10});
        label->setText(c.text);
        label->setFont(c.font);
        label->setNumberOfLines(c.lines);
        // Text, font and line count must all be set by now, since the fitted size depends on each
        // of them. The 10 point height given at creation is only a placeholder, replaced by the
        // fitted one on the next line.
        ui::Size fit = label->sizeThatFits({c.width > 0 ? c.width : 0, 0});
        label->setFrame({20, 20, fit.width, fit.height});
        root->addSubview(label);
        Ink ink = inkOf(render::snapshot(*root, 2), 2);
        ASSERT_TRUE(ink.any());
        // The first four checks allow one pixel of overhang on each side, for antialiased edges.
        EXPECT_GE(ink.left, 20 - 0.5);
        EXPECT_GE(ink.top, 20 - 0.5);
        EXPECT_LE(ink.right, 20 + fit.width + 0.5);
        EXPECT_LE(ink.bottom, 20 + fit.height + 0.5);
        // Without the two lower bounds a measurement far too large would pass. At size 18, the ink
        // must end less than 18 points short of the fitted right edge, and likewise for the
        // bottom.
        EXPECT_GT(ink.right, 20 + fit.width - c.font.size) << "the text fills its width";
        EXPECT_GT(ink.bottom, 20 + fit.height - c.font.size) << "and its lines";
    }
}

TEST(ViewContent, ALabelLowerThanItsLineShowsTheLineWholeCentredOnItsFrame) {
    struct Case {
        std::string text;
        ui::Font font;
        // Each height is less than the font's line, so the letters cannot fit inside the frame and
        // have to be drawn past it.
        double height;
    };
    const Case cases[] = {
        {"QQ好友", ui::Font::system(12), 12},  // the share panel's labels
        {"QQ空间", ui::Font::system(12), 12},
        {"Quality gyp", ui::Font::named("FZLanTingHeiS-R-GB", 14), 10},
        {"Qgjpy", ui::Font::named("Arial-BoldMT", 18), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text in a label of the height it fits, centred on the same line: its ink whole.
        auto drawn = [&](double height) {
            auto root = whiteRoot(300, 100);
            auto label = ui::make<ui::Label>(ui::Rect{20, 50 - height / 2, 200, height});
            label->setText(c.text);
            label->setFont(c.font);
            root->addSubview(label);
            return inkOf(render::snapshot(*root, 2), 2);
        };
        // The probe is only measured, never drawn. It is given the same 200 point width as the
        // drawn labels, so the height it reports applies to them.
        auto probe = ui::make<ui::Label>(ui::Rect{0, 0, 200, 0});
        probe->setText(c.text);
        probe->setFont(c.font);
        const Ink whole = drawn(probe->sizeThatFits({200, 0}).height);
        const Ink low = drawn(c.height);
        ASSERT_TRUE(whole.any());
        ASSERT_TRUE(low.any());
        // All four sides must agree within a pixel. A cut line would shrink the box at the top or
        // bottom, and a line placed from the frame's top instead of its middle would shift it.
        EXPECT_NEAR(low.top, whole.top, 0.5);
        EXPECT_NEAR(low.bottom, whole.bottom, 0.5) << "the letters' tails are cut";
        EXPECT_NEAR(low.left, whole.left, 0.5);
        EXPECT_NEAR(low.right, whole.right, 0.5);
    }
}

// The check the walks over every screen make: a label whose letters the drawing cuts or lets run
// out of its frame is found, with the side; one drawn whole (a low label's line by the rule, lines
// cut whole with an ellipsis) and one not in sight are not.
TEST(ViewContent, TheInkCheckFindsTheLabelsWhoseLettersRunOutOfTheirFrame) {
    const std::string twoLines = "保险计划书 Insurance plan proposals for the whole family";
    const std::string manyLines = twoLines + ", 每年保费 12,000.00 元, 保障至七十岁, quality of every policy";
    struct Case {
        const char* what;
        std::string text;
        int lines;
        ui::LineBreakMode mode;
        ui::Rect frame;         // in a 300 x 200 root; of no width: the text's width
        std::string found;      // the sides reported, in order ("" for none)
        bool hidden = false;
    };
    const ui::Font font = ui::Font::system(14);
    // Frame heights are written as multiples of the measured line height, so that "one and a half
    // lines" stays true whatever the font's metrics are.
    const double line = render::lineHeight(font);
    const Case cases[] = {
        {"a 12 pt line in a 12 pt frame, drawn whole by the rule", "QQ好友", 1, ui::LineBreakMode::TruncatingTail,
         {20, 20, 100, 12}, ""},
        {"two lines in a frame of one and a half", twoLines, 2, ui::LineBreakMode::TruncatingTail,
         {20, 20, 200, line * 1.5}, "above, below"},
        {"lines without an ellipsis in a frame lower than them", manyLines, 0, ui::LineBreakMode::WordWrap,
         {20, 20, 200, line * 2.5}, "above, below"},
        {"lines with an ellipsis, as many as fit", manyLines, 0, ui::LineBreakMode::TruncatingTail,
         {20, 20, 200, line * 2.5}, ""},
        // Its width the text's own: the last letter leans past it.
        {"an italic line in a frame of its width", "Proof of", 1, ui::LineBreakMode::TruncatingTail,
         {20, 20, 0, 40}, "right of"},
        {"a line cut with an ellipsis", twoLines, 1, ui::LineBreakMode::TruncatingTail, {20, 20, 120, line + 4}, ""},
        {"a hidden label", twoLines, 2, ui::LineBreakMode::TruncatingTail, {20, 20, 200, line}, "", true},
        {"a label out of sight", twoLines, 2, ui::LineBreakMode::TruncatingTail, {20, 260, 200, line}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = whiteRoot(300, 200);
        // Clipping puts the label at y = 260 out of sight, as the root ends at 200. Without it
        // that label would merely lie outside its parent.
        root->setClipsToBounds(true);
        auto label = ui::make<ui::Label>(c.frame);
        label->setText(c.text);
        // Three fonts are told apart by the case itself: the 12 point text by its string, the
        // italic by its zero width, and the rest take the shared 14 point font.
        label->setFont(c.text == "QQ好友"     ? ui::Font::system(12)
                       : c.frame.width == 0 ? ui::Font::named("Times-Italic", 28)
                                            : font);
        // This has to follow setFont, because the frame takes the width the text has in that font.
        // The frame then ends where the measured text does, so a slanted last letter reaches
        // beyond it.
        if (c.frame.width == 0) label->setFrame({c.frame.x, c.frame.y, label->sizeThatFits({0, 0}).width, c.frame.height});
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(c.mode);
        label->setHidden(c.hidden);
        root->addSubview(label);
        const auto found = tallyo::test::inkOutsideFrames(*root);
        // A case that expects nothing stops here, since the checks below read found[0].
        if (c.found.empty()) {
            EXPECT_EQ(found, std::vector<std::string>{});
            continue;
        }
        // The root holds a single label, so there must be one report even when letters run out on
        // two sides.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("\"" + c.text + "\""), std::string::npos) << found[0];
        // The sides named, in the order the check names them.
        std::string sides;
        // The sides are gathered in this loop's order, not in the order they stand in the message,
        // so the expected strings must list them as above, below, left of, right of.
        for (const char* side : {"above", "below", "left of", "right of"})
            if (found[0].find(std::string(" pt ") + side) != std::string::npos)
                sides += (sides.empty() ? "" : ", ") + std::string(side);
        EXPECT_EQ(sides, c.found) << found[0];
    }
}

TEST(ViewContent, ATextViewDrawsEachOfItsLinesAsThatLinesTextAloneInTheHeightItMeasures) {
    // However a text view lays its text out (in pieces, a long run with no break opportunity
    // broken between characters apart from Pango), every line shows exactly its own part of the
    // text, nothing lost, doubled or added (no hyphen), and the height it measures to fit is the
    // height it draws.
    using tallyo::test::repeated;
    const std::string& base64 = tallyo::test::kBase64;
    const std::string& sentence = tallyo::test::kSentence;
    struct Case {
        const char* name;
        std::string text;
        ui::TextAlignment alignment;
    };
    const Case cases[] = {
        {"a run with no break opportunity", repeated(base64, 2600), ui::TextAlignment::Left},
        {"prose in paragraphs", repeated(sentence + sentence + "\n", 3000) + sentence, ui::TextAlignment::Left},
        {"a run between words", "保单号 " + repeated(base64, 1500) + " 已生效，请核对 policy number", ui::TextAlignment::Left},
        {"a centred run", repeated(base64, 1500), ui::TextAlignment::Center},
        {"words broken between characters beside runs of tabs",
         repeated(std::string(47, 'x') + std::string(16, '\t') + std::string(53, 'y') + "\t" + std::string(61, 'z') +
                      std::string(40, '\t') + "x\t\t\t",
                  12000),
         ui::TextAlignment::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ui::make<ui::TextView>(ui::Rect{0, 0, 200, 100});
        view->setFont(ui::Font::system(13));
        view->setTextAlignment(c.alignment);
        view->setText(c.text);
        // The height is measured at the same width of 200 that the frame gets next. A different
        // width would break the lines elsewhere and make the height meaningless.
        const double height = view->sizeThatFits({200, 0}).height;
        view->setFrame({0, 0, 200, height});
        // The 20 points below the view leave room in the picture for ink that goes past the
        // measured height.
        auto root = whiteRoot(200, height + 20);
        root->addSubview(view);
        const render::ImagePtr drawn = render::snapshot(*root, 2);

        // Each line's text drawn on its own, one line however long, where the view's line is.
        const auto layout = view->editingLayout();
        // The view sits at (0, 0) in the root, so positions in the view serve unchanged as
        // positions on the canvas below.
        const ui::Point origin = view->editingTextOrigin(*layout);
        // Collects the index at which each laid-out line starts, walking down from the first.
        std::vector<size_t> starts{0};
        for (size_t at = 0;;) {
            // Asks for the index one line down at an x far to the left, which lands at the start
            // of that line. On the last line there is nowhere lower to go, so the caret's y does
            // not grow and the walk ends.
            const size_t next = layout->indexOnLine(at, 1, -1000);
            if (layout->caretRect(next).y <= layout->caretRect(at).y) break;
            starts.push_back(at = layout->lineStart(next));
        }
        // The text's end closes the list, so that line n is always the range from starts[n] to
        // starts[n + 1].
        starts.push_back(layout->length());
        // Also guards the walk itself: had it stopped early, the comparison would cover only a few
        // lines.
        ASSERT_GT(starts.size(), 40u) << "long enough to be laid out in pieces";
        const render::ImagePtr alone = render::Image::drawn({200, height + 20}, 2, [&](render::Canvas& canvas) {
            canvas.fill(ui::Color::white());
            for (size_t n = 0; n + 1 < starts.size(); ++n) {
                // Layout indices are not byte offsets once the text holds Chinese characters, so
                // both ends are converted before substr cuts the UTF-8 string.
                const size_t from = ui::utf8Offset(c.text, starts[n]), to = ui::utf8Offset(c.text, starts[n + 1]);
                render::TextLayoutSource line;
                // The range of a paragraph's last line includes its newline, which is stripped
                // next so that the lone layout holds only what shows on that line.
                line.text = c.text.substr(from, to - from);
                while (!line.text.empty() && line.text.back() == '\n') line.text.pop_back();
                line.font = view->font();
                // The caret at the line's start gives its x as well as its y. A centred line
                // therefore lands in the right place although the lone layout knows nothing of
                // alignment.
                const ui::Rect caret = layout->caretRect(starts[n]);
                render::TextLayout(line).draw(canvas, {origin.x + caret.x, origin.y + caret.y}, view->textColor());
            }
        });
        int differing = 0;
        double inkBottom = 0;
        for (int y = 0; y < drawn->pixelHeight(); ++y)
            for (int x = 0; x < drawn->pixelWidth(); ++x) {
                // The comparison is exact, with no tolerance: a lost, doubled or shifted
                // character, or an added hyphen, changes pixels.
                differing += drawn->pixel(x, y) != alone->pixel(x, y);
                // Rows are visited from the top, so the last assignment left standing is the
                // lowest inked row, turned into points by the 2.0.
                if (drawn->pixel(x, y).r < 250) inkBottom = (y + 1) / 2.0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_LE(inkBottom, height - view->textContainerInset().bottom + 0.5) << "drawn within the measured height";
        // The ink must also reach into the last line's height, so a measurement a whole line too
        // tall fails.
        EXPECT_GT(inkBottom, height - view->textContainerInset().bottom - render::lineHeight(view->font()))
            << "down to its last line";
    }
}

TEST(ViewContent, ImageViewsPlacePicturesByContentMode) {
    // A 40 x 20 red picture in an 80 x 80 view at (10, 10); where red starts and ends.
    struct Case {
        ui::ContentMode mode;
        // Worked out by hand in root points. Aspect fit scales by min(80/40, 80/20) = 2 to 80 x
        // 40, centred at y = 10 + (80 - 40) / 2 = 30. Aspect fill scales by 4 to 160 x 80, centred
        // at x = 10 + (80 - 160) / 2 = -30. The unscaled modes only move the 40 x 20 picture, so
        // BottomRight starts at (90 - 40, 90 - 20) = (50, 70).
        ui::Rect red;
    };
    const Case cases[] = {
        {ui::ContentMode::ScaleToFill, {10, 10, 80, 80}},
        {ui::ContentMode::ScaleAspectFit, {10, 30, 80, 40}},
        {ui::ContentMode::ScaleAspectFill, {-30, 10, 160, 80}},
        {ui::ContentMode::Center, {30, 40, 40, 20}},
        {ui::ContentMode::TopLeft, {10, 10, 40, 20}},
        {ui::ContentMode::BottomRight, {50, 70, 40, 20}},
        {ui::ContentMode::Left, {10, 40, 40, 20}},
    };
    auto picture = render::Image::filled({40, 20}, 2, {1, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto root = whiteRoot(100, 100);
        auto view = ui::make<ui::ImageView>(ui::Rect{10, 10, 80, 80});
        view->setImage(picture);
        view->setContentMode(c.mode);
        root->addSubview(view);
        Ink ink = inkOf(render::snapshot(*root, 2), 2);
        // The snapshot ends at the root's edges, so the expected box is cut to 0 to 100. Aspect
        // fill runs from -30 to 130 and is expected from 0 to 100, which is past the view's own
        // right edge at 90: the view does not clip its picture.
        EXPECT_NEAR(ink.left, std::max(0.0, c.red.x), 0.01);
        EXPECT_NEAR(ink.top, std::max(0.0, c.red.y), 0.01);
        EXPECT_NEAR(ink.right, std::min(100.0, c.red.maxX()), 0.01);
        EXPECT_NEAR(ink.bottom, std::min(100.0, c.red.maxY()), 0.01);
    }
}

TEST(ViewContent, ViewsChangedBetweenDrawingsShowTheirChange) {
    // Drawing keeps work from one drawing to the next (a picture resampled to the pixels it
    // covers, text laid out, a text view's layout, a field's long text): a view changed in
    // between draws exactly as a new view in its new state, and not as before.
    struct Look {
        render::ImagePtr picture;
        ui::Size pictureSize{80, 40};
        std::string text = "保单一 Policy";
        ui::Font font = ui::Font::system(15);
        double labelWidth = 150;
        ui::Color colour = ui::Color::black();
        ui::TextAlignment alignment = ui::TextAlignment::Left;
        std::string fieldText = "保单号 " + std::string(3000, '7');  // longer than the texts kept with labels'
    };
    const auto red = render::Image::filled({40, 20}, 2, {1, 0, 0, 1});
    const auto blue = render::Image::filled({40, 20}, 2, {0, 0, 1, 1});
    // Red on the left and green on the right, so that mirroring is visible. Anything kept from the
    // first drawing without regard to orientation would show the halves the wrong way round.
    const auto halves = render::Image::drawn({40, 20}, 2, [](render::Canvas& c) {
        c.fill({1, 0, 0, 1});
        c.fillRect({20, 0, 20, 20}, {0, 1, 0, 1});
    });
    const Look before{red};
    // Copies the starting look and applies one change to the copy, so `before` itself is never
    // altered.
    auto with = [&](const std::function<void(Look&)>& change) {
        Look look = before;
        change(look);
        return look;
    };
    struct Case {
        const char* change;
        Look before, after;
    };
    const Case cases[] = {
        {"another picture of the same size", before, with([&](Look& l) { l.picture = blue; })},
        {"the same pixels turned", with([&](Look& l) { l.picture = halves; }),
         with([&](Look& l) { l.picture = halves->withOrientation(render::Orientation::UpMirrored); })},
        {"the picture's view resized", before, with([](Look& l) { l.pictureSize = {60, 40}; })},
        {"another text", before, with([](Look& l) { l.text = "保单二 Policy"; })},
        {"another font", before, with([](Look& l) { l.font = ui::Font::boldSystem(15); })},
        {"a narrower label", before, with([](Look& l) { l.labelWidth = 40; })},
        {"another colour", before, with([](Look& l) { l.colour = ui::Color::rgb(0xff0000); })},
        {"another alignment", before, with([](Look& l) { l.alignment = ui::TextAlignment::Right; })},
        {"another long text in a field", before, with([](Look& l) { l.fieldText = "客户号 " + std::string(3000, '7'); })},
    };
    struct Tree {
        ui::ViewPtr root;
        std::shared_ptr<ui::ImageView> picture;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::TextView> text;  // keeps its text's layout between drawings
        std::shared_ptr<ui::TextField> field;
    };
    // Sets every property, changed or not, and serves both new and already drawn trees. The two
    // thus reach the same state through the same setters, and a difference in the pictures can
    // only come from what was kept.
    auto show = [](const Look& look, Tree& t) {
        t.picture->setImage(look.picture);
        t.picture->setFrame({10, 10, look.pictureSize.width, look.pictureSize.height});
        t.label->setFrame({10, 60, look.labelWidth, 30});
        t.label->setText(look.text);
        t.label->setFont(look.font);
        t.label->setTextColor(look.colour);
        t.label->setTextAlignment(look.alignment);
        t.text->setFrame({10, 100, look.labelWidth, 30});
        t.text->setText(look.text);
        t.text->setFont(look.font);
        t.text->setTextColor(look.colour);
        t.text->setTextAlignment(look.alignment);
        t.field->setFrame({10, 140, look.labelWidth, 30});
        t.field->setText(look.fieldText);
        t.field->setFont(look.font);
        t.field->setTextColor(look.colour);
        t.field->setTextAlignment(look.alignment);
    };
    auto tree = [&](const Look& look) {
        Tree t{whiteRoot(200, 180), ui::make<ui::ImageView>(), ui::make<ui::Label>(), ui::make<ui::TextView>(),
               ui::make<ui::TextField>()};
        t.root->addSubview(t.picture);
        t.root->addSubview(t.label);
        t.root->addSubview(t.text);
        t.root->addSubview(t.field);
        show(look, t);
        return t;
    };
    auto differing = [](const render::ImagePtr& a, const render::ImagePtr& b) {
        int count = 0;
        for (int y = 0; y < a->pixelHeight(); ++y)
            for (int x = 0; x < a->pixelWidth(); ++x) count += a->pixel(x, y) != b->pixel(x, y);
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The order is the point here: the first snapshot gives the views something to keep, then
        // the change is made, then the same tree is drawn again. Without the first drawing nothing
        // stale could show up.
        Tree changed = tree(c.before);
        render::ImagePtr first = render::snapshot(*changed.root, 2);
        show(c.after, changed);
        render::ImagePtr redrawn = render::snapshot(*changed.root, 2);
        render::ImagePtr fresh = render::snapshot(*tree(c.after).root, 2);
        ASSERT_TRUE(first && redrawn && fresh);
        // Requires a visible change first. If the case's change altered nothing on screen, a stale
        // drawing would equal a fresh one and the next check would prove nothing.
        EXPECT_GT(differing(first, redrawn), 50) << "the change shows";
        EXPECT_EQ(differing(redrawn, fresh), 0) << "as a new view draws it";
        double inkRight = 0;
        // These rows are the label's frame, 60 to 90 points, clear of the picture above and the
        // text view below. Green is tested beside red because the red text of one case keeps its
        // red channel at 255.
        for (int y = 60 * 2; y < 90 * 2; ++y)
            for (int x = 0; x < redrawn->pixelWidth(); ++x)
                if (redrawn->pixel(x, y).r < 250 || redrawn->pixel(x, y).g < 250) inkRight = std::max(inkRight, (x + 1) / 2.0);
        // For the narrowed label this means ink no further right than 10 + 40 + 1 = 51 points,
        // where the earlier drawing had 150 points of width to use.
        EXPECT_LE(inkRight, 10 + c.after.labelWidth + 1) << "the text kept inside its label";
    }
}

TEST(ViewContent, ControlsShowTheirState) {
    auto root = whiteRoot(300, 120);
    auto off = ui::make<ui::Switch>(ui::Rect{0, 0, 51, 31});
    auto on = ui::make<ui::Switch>(ui::Rect{60, 0, 51, 31});
    on->setOn(true);
    auto disabled = ui::make<ui::Switch>(ui::Rect{120, 0, 51, 31});
    disabled->setOn(true);
    disabled->setEnabled(false);
    auto dots = ui::make<ui::PageControl>(ui::Rect{0, 40, 100, 37});
    dots->setNumberOfPages(3);
    // Pages count from 0, so 2 is the last of the three dots.
    dots->setCurrentPage(2);
    dots->pageIndicatorTintColor = ui::Color::rgb(0x999999);
    dots->currentPageIndicatorTintColor = ui::Color::rgb(0x0088fb);
    auto segments = ui::make<ui::SegmentedControl>(std::vector<std::string>{"A", "B"});
    segments->setFrame({120, 40, 100, 29});
    segments->setSelectedSegmentIndex(1);
    auto field = ui::make<ui::TextField>(ui::Rect{0, 85, 200, 30});
    field->setPlaceholder("请输入密码");
    field->setFont(ui::Font::system(15));
    for (ui::ViewPtr v : std::vector<ui::ViewPtr>{off, on, disabled, dots, segments, field}) root->addSubview(v);
    auto image = render::snapshot(*root, 2);
    // Takes points and truncates to the pixel that holds them: (42, 15.5) reads pixel (84, 31).
    auto at = [&](double x, double y) { return image->pixel(int(x * 2), int(y * 2)); };

    EXPECT_EQ(at(42, 15.5), (Pixel{255, 255, 255, 255})) << "an off switch is white";
    EXPECT_EQ(at(68, 15.5), (Pixel{0x4c, 0xd9, 0x64, 255})) << "an on switch is green";
    // Sampled 8 points in from the switch's left edge, the same spot as on the enabled one. Fading
    // over white raises every channel, so green must exceed 0xd9, while red below 200 shows that
    // it is still tinted.
    Pixel dim = at(128, 15.5);
    EXPECT_GT(dim.g, 0xd9) << "a disabled switch is faded";
    EXPECT_LT(dim.r, 200);
    // Dots: three 7-point dots 16 apart, centred: the last one is the current one.
    EXPECT_EQ(at(50 + 16, 40 + 18.5), (Pixel{0, 0x88, 0xfb, 255}));
    EXPECT_EQ(at(50, 40 + 18.5), (Pixel{0x99, 0x99, 0x99, 255}));
    EXPECT_EQ(at(50 - 16, 40 + 18.5), (Pixel{0x99, 0x99, 0x99, 255}));
    // The control spans x 120 to 220, so the segments meet at 170. Both samples are 5 points below
    // its top edge, where the segment's fill shows and not its letter.
    EXPECT_EQ(at(210, 45), (Pixel{0, 0x7a, 0xff, 255})) << "selected segment in the tint";
    EXPECT_EQ(at(140, 45), (Pixel{255, 255, 255, 255})) << "other segment clear";
    // An empty field shows its placeholder in the placeholder grey, no darker.
    Pixel darkest{255, 255, 255, 255};
    for (int y = 85 * 2; y < 115 * 2; ++y)
        for (int x = 0; x < 200 * 2; ++x)
            if (image->pixel(x, y).r < darkest.r) darkest = image->pixel(x, y);
    EXPECT_LT(darkest.r, 200) << "placeholder drawn";
    EXPECT_GE(darkest.r, 170) << "in grey";
}

namespace {
// One column of three rows, in which the middle row's title differs from its two neighbours'.
// Being both data source and delegate, one object answers all of the picker's questions.
struct Regions : ui::PickerViewDataSource, ui::PickerViewDelegate {
    int64_t numberOfComponents(ui::PickerView&) override { return 1; }
    int64_t numberOfRows(ui::PickerView&, int64_t) override { return 3; }
    std::optional<std::string> titleForRow(ui::PickerView&, int64_t row, int64_t) override {
        return std::string(row == 1 ? "广东省" : "北京市");
    }
};
}  // namespace

TEST(ViewContent, PickersShowTheChosenRowBetweenLines) {
    auto root = whiteRoot(200, 216);
    // The local variable keeps the object alive to the end of the test, however the picker holds
    // it.
    auto regions = std::make_shared<Regions>();
    auto picker = ui::make<ui::PickerView>(ui::Rect{0, 0, 200, 216});
    picker->dataSource = regions;
    picker->delegate = regions;
    picker->reloadAllComponents();
    // Choosing row 1 leaves one row above and one below, which the checks on the bands rely on.
    picker->selectRow(1, 0);
    root->addSubview(picker);
    auto image = render::snapshot(*root, 2);
    // Darkest red value over the full 200 point width between two heights; 255 means that the band
    // is empty.
    auto darkestIn = [&](double top, double bottom) {
        int darkest = 255;
        for (int y = int(top * 2); y < int(bottom * 2); ++y)
            for (int x = 0; x < 400; ++x) darkest = std::min(darkest, image->pixel(x, y).r);
        return darkest;
    };
    // The picker's middle is at 216 / 2 = 108, so 93 to 123 is a band 30 points high around the
    // chosen row. It and the neighbour's band, 60 to 90, both leave out the selection line at 92,
    // which would otherwise count as dark text.
    EXPECT_LT(darkestIn(93, 123), 60) << "the chosen row in black";
    EXPECT_GT(darkestIn(60, 90), 80) << "a neighbour faded";
    EXPECT_GT(darkestIn(60, 90), darkestIn(93, 123));
    EXPECT_LT(darkestIn(150, 160), 255) << "the row after";
    // With row 1 in the middle only row 2 follows, so the bottom of the picker stays pure white. A
    // list that wrapped round would put ink here.
    EXPECT_EQ(darkestIn(190, 216), 255) << "nothing beyond the last row";
    EXPECT_LT(image->pixel(10, 2 * 92).r, 230) << "selection line";
}
