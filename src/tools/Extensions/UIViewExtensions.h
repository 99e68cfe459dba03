#pragma once
// View helpers: pictures of views, a blur overlay, small labels, the app window and stretched
// cell backgrounds.
#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Text.h"

namespace ui {
class View;
class Label;
class Window;
class TableView;
class TableViewCell;
}  // namespace ui

namespace UIView {

render::ImagePtr convertViewToImage(const ui::View& view);
// Lays a blurred picture of the view over it (tag -1) and a faint clear veil (tag -2).
void blur(ui::View& view);
void unBlur(ui::View& view);
// Adds a label (0, 0, 100, 20) in "Arial" of the size and returns it.
std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg, const ui::Color& colour,
                                        ui::TextAlignment align, double fontSize);
std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg, const ui::Color& colour);
std::shared_ptr<ui::Label> labelWithMsg(ui::View& view, const std::string& msg);
std::shared_ptr<ui::Label> showMsg(ui::View& view, const std::string& msg, const ui::Rect& frame, const ui::Color& colour);

}  // namespace UIView

namespace UIWindow {
// A new white window of the screen's size, made key and visible.
std::shared_ptr<ui::Window> appWindow();
}

namespace UITableViewCell {
void setCustomBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image, const std::string& selectedImage);
void setHDTopicCustomBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image,
                                             const std::string& selectedImage);
void setStretchableBackGroundViewWithImage(ui::TableViewCell& cell, const std::string& image,
                                           const std::string& selectedImage);
// A reused cell of identifier "cellID", else a new one.
std::shared_ptr<ui::TableViewCell> cellWithTableView(ui::TableView& table);
}  // namespace UITableViewCell
