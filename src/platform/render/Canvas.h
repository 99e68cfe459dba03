#pragma once
// A drawing surface in points, over a Cairo context. Views draw their own content on it through
// View::drawContent; images are made with it through Image::drawn.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/TextMeasure.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace render {

class Image;

enum class BlendMode { Normal, Multiply, Screen, Overlay, DestinationIn, DestinationOut, SourceIn, Copy, Clear };
enum class TextAlignment { Left, Center, Right, Justified };
enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// How a block of text sits in its rectangle (what a label holds).
struct TextBlock {
    TextAlignment alignment = TextAlignment::Left;
    int numberOfLines = 1;  // 0: as many as fit in the rectangle
    LineBreak lineBreak = LineBreak::TruncateTail;
    double lineSpacing = 0;
    double kern = 0;
    bool centreVertically = true;  // a label centres its text; a text view starts at the top
    std::vector<TextRun> runs;
};

class Canvas {
public:
    // Wraps a context whose user space is already in points; `scale` is the pixels per point.
    Canvas(cairo_t* cr, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    double scale() const { return scale_; }
    cairo_t* native() const { return cr_; }

    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void setBlendMode(BlendMode mode);

    // Everything drawn until the matching endLayer() is composited once, with `alpha`, and when
    // a mask is given only where the mask image (drawn upright in `maskRect`) is opaque.
    void beginLayer(double alpha = 1);
    void beginMaskedLayer(const Image& mask, const ui::Rect& maskRect, double alpha = 1);
    void endLayer();

    void clipRect(const ui::Rect& rect);
    void clipRoundedRect(const ui::Rect& rect, double radius);
    void clipEllipse(const ui::Rect& rect);

    void fill(const ui::Color& colour);  // the whole clip
    void fillRect(const ui::Rect& rect, const ui::Color& colour);
    void strokeRect(const ui::Rect& rect, const ui::Color& colour, double width);
    void fillRoundedRect(const ui::Rect& rect, double radius, const ui::Color& colour);
    // The stroke lies inside the rectangle, as a layer border does.
    void strokeRoundedRect(const ui::Rect& rect, double radius, const ui::Color& colour, double width);
    void fillEllipse(const ui::Rect& rect, const ui::Color& colour);
    void strokeEllipse(const ui::Rect& rect, const ui::Color& colour, double width);
    void drawLine(ui::Point from, ui::Point to, const ui::Color& colour, double width);
    void fillPolygon(const std::vector<ui::Point>& points, const ui::Color& colour);
    // Joined segments through `points` (rounded joins and caps); nothing for fewer than two.
    void strokePolyline(const std::vector<ui::Point>& points, const ui::Color& colour, double width);

    // Text laid out by the same rules as measureText, its top left at `origin`; lines beyond
    // numberOfLines are cut with "…".
    void drawText(const std::string& text, ui::Point origin, const ui::Font& font, const ui::Color& colour,
                  const TextOptions& options = {});
    // Text inside `rect` as a label draws it: wrapped to the width, cut to the lines (or to the
    // height) by the line-break mode, aligned across and centred down.
    void drawText(const std::string& text, const ui::Rect& rect, const ui::Font& font, const ui::Color& colour,
                  const TextBlock& block);

    // The picture upright in `rect` (stretched to fill it); a stretchable image keeps its caps
    // and stretches the middle (nine-slice).
    void drawImage(const Image& image, const ui::Rect& rect, double alpha = 1);
    // Fills `rect` with copies of the image at its own size, repeated from the rect's top left.
    void tileImage(const Image& image, const ui::Rect& rect);

private:
    struct Layer;
    cairo_t* cr_;
    double scale_;
    std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace render
