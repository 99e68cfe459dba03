/*
 * Builds small pieces of interface on the platform's view classes: a blurred cover for a view,
 * labels, a window and cell backgrounds. The blur functions share two tag numbers, by which unBlur
 * later finds what blur added. The shorter label overloads fill in defaults and pass on to the
 * fullest one, which creates and adds the label. The cell functions stretch two named images, for
 * the normal and the selected state, and size them from the cell's frame at the time of the call.
 */
#include "tools/Extensions/UIViewExtensions.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace UIView {

render::ImagePtr convertViewToImage(const ui::View& view) { return render::snapshot(view, 2); }

void blur(ui::View& view) {
    // Taken before the overlay is added, so the picture shows the view without it. When no
    // snapshot comes back, the image view is still added, with no image.
    auto picture = render::snapshot(view, 2);
    ui::Rect bounds{0, 0, view.bounds().width, view.bounds().height};
    auto blurred = std::make_shared<ui::ImageView>(picture ? picture->blurred(15) : nullptr);
    blurred->setFrame(bounds);
    blurred->setTag(-1);
    view.addSubview(blurred);
    auto veil = std::make_shared<ui::View>(bounds);
    veil->setBackgroundColor(ui::Color::clear());
    veil->setAlpha(0.1);
    veil->setTag(-2);
    // Added last, so it lies above the blurred picture.
    view.addSubview(veil);
}

void unBlur(ui::View& view) {
    // One view per tag is removed, so two blur calls need two unBlur calls; a tag that isn't found
    // is passed over.
    for (int tag : {-1, -2})
        if (auto found = view.viewWithTag(tag)) found->removeFromSuperview();
}

std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg, const ui::Color& colour,
                                        ui::TextAlignment align, double fontSize) {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setText(msg);
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(align);
    label->setFont(ui::Font::named("Arial", fontSize));
    view.addSubview(label);
    return label;
}

std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg, const ui::Color& colour) {
    return labelWithMsg(view, msg, colour, ui::TextAlignment::Left, 10);
}

std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg) {
    // The next overload adds left alignment and size 10.
    return labelWithMsg(view, msg, ui::Color::white());
}

std::shared_ptr<ui::Label> showMsg(ui::View& view, const std::string& msg, const ui::Rect& frame, const ui::Color& colour) {
    auto label = labelWithMsg(view, msg, colour);
    // Replaces the 100 by 20 starting frame; the label is already a subview by now.
    label->setFrame(frame);
    return label;
}

}  // namespace UIView

namespace UIWindow {

std::shared_ptr<ui::Window> appWindow() {
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace UIWindow

namespace UITableViewCell {

namespace {

void setBackgrounds(ui::TableViewCell& cell, const render::ImagePtr& image, const render::ImagePtr& selected,
                    const ui::Rect& frame) {
    auto normal = std::make_shared<ui::ImageView>(image);
    normal->setFrame(frame);
    auto pressed = std::make_shared<ui::ImageView>(selected);
    pressed->setFrame(frame);
    cell.setBackgroundView(normal);
    cell.setSelectedBackgroundView(pressed);
}

}  // namespace

void setCustomBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image, const std::string& selectedImage) {
    setBackgrounds(cell, UIImage::imageStretchWithCenterPointPixel(image),
                   UIImage::imageStretchWithCenterPointPixel(selectedImage),
                   {0, 0, cell.frame().width, cell.frame().height});
}

void setHDTopicCustomBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image,
                                             const std::string& selectedImage) {
    // Inset by 5.5 on both sides and by 5 at the bottom: a 320 by 60 cell gets a background 309
    // wide and 55 high, starting at x 5.5.
    setBackgrounds(cell, UIImage::imageStretchWithCenterPointPixel(image),
                   UIImage::imageStretchWithCenterPointPixel(selectedImage),
                   {5.5, 0, cell.frame().width - 11, cell.frame().height - 5});
}

void setStretchableBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image,
                                           const std::string& selectedImage) {
    ui::Rect bounds{0, 0, cell.frame().width, cell.frame().height};
    // Runs once per state, so each gets its own container; the cell's background is that clear
    // view and the image is its child.
    auto holder = [&](const std::string& name) {
        auto view = std::make_shared<ui::View>(bounds);
        view->setBackgroundColor(ui::Color::clear());
        auto picture = std::make_shared<ui::ImageView>(UIImage::imageStretchWithCenterPointPixel(name));
        picture->setFrame(bounds);
        view->addSubview(picture);
        return view;
    };
    cell.setBackgroundView(holder(image));
    cell.setSelectedBackgroundView(holder(selectedImage));
}

std::shared_ptr<ui::TableViewCell> cellWithTableView(ui::TableView& table) {
    // A reused cell is returned with nothing reset here, so callers must set all the content they
    // show.
    if (auto cell = table.dequeueReusableCell("cellID")) return cell;
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cellID");
}

}  // namespace UITableViewCell
