#include "team/QHMyArchContentPicCell.h"

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
// A line holds at least one photo: fewer would divide by nothing.
int64_t perLine(int64_t numOfLine) { return numOfLine < 1 ? 1 : numOfLine; }
}  // namespace

QHMyArchPhotosView::QHMyArchPhotosView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<QHMyArchPhotosView> QHMyArchPhotosView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHMyArchPhotosView>(frame);
    view->setBackgroundColor(ui::Color::clear());
    view->addButton = std::make_shared<ui::Button>();
    view->addButton->setBackgroundImage(render::Image::named("mine_xuanzetupian"));
    view->addSubview(view->addButton);
    return view;
}

double QHMyArchPhotosView::side(int64_t numOfLine) {
    const double n = double(perLine(numOfLine));
    return (ui::Screen::size().width - (10 * n + 10)) / n;
}

ui::Rect QHMyArchPhotosView::frameAt(size_t index, int64_t numOfLine) {
    const int64_t n = perLine(numOfLine);
    const double s = side(n);
    const double pitch = s + 10;
    return {pitch * double(int64_t(index) % n) + 10, pitch * double(int64_t(index) / n), s, s};
}

void QHMyArchPhotosView::updateData(const std::vector<std::string>& photos, int64_t maxPhotos, int64_t numOfLine) {
    const double s = side(numOfLine);
    const auto placeholder = render::Image::named("common_default");
    std::weak_ptr<QHMyArchPhotosView> weak = std::static_pointer_cast<QHMyArchPhotosView>(shared_from_this());
    for (size_t i = 0; i < photos.size(); ++i) {
        auto photo = std::make_shared<ui::Button>(frameAt(i, numOfLine));
        photo->setTag(int64_t(i) + 1);
        // As the background, so the picture fills its square whatever its own size.
        if (photos[i].empty()) photo->setBackgroundImage(placeholder);
        else photo->setBackgroundImageWithURL(photos[i], placeholder);
        photo->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->btnClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        addSubview(photo);

        const ui::Rect markFrame{s - 21, 0, 23, 23};
        auto mark = std::make_shared<ui::Label>(markFrame);
        mark->setBackgroundColor(ui::Color::clear());
        mark->setFont(UIFont::iconFont(20));
        mark->setTextColor(ui::Color::rgb(0xFF3543));
        mark->setText(team::kGlyphDelete);
        photo->addSubview(mark);
        auto remove = std::make_shared<ui::Button>(markFrame);
        remove->setBackgroundColor(ui::Color::clear());
        remove->setTag(int64_t(i) + 1);
        remove->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->deleteAction(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        photo->addSubview(remove);
    }
    const bool room = int64_t(photos.size()) < maxPhotos;
    addButton->setHidden(!room);
    if (room) addButton->setFrame(frameAt(photos.size(), numOfLine));
    bringSubviewToFront(addButton);
}

double QHMyArchPhotosView::viewForHeight(const std::vector<std::string>& photos, int64_t maxPhotos, int64_t numOfLine) {
    const int64_t n = perLine(numOfLine);
    const int64_t c = int64_t(photos.size());
    int64_t rows = c / n + 1;
    if (c % n == 0 && c >= maxPhotos) rows = c / n;  // the last line is full and no add button follows
    const double s = side(n);
    return rows <= 0 ? 0 : double(rows) * s + double(rows - 1) * 10;
}

void QHMyArchPhotosView::btnClick(ui::Button& button) {
    if (auto receiver = delegate.lock()) receiver->myArchPhotosViewPicClick(button.tag() - 1);
}

void QHMyArchPhotosView::deleteAction(ui::Button& button) {
    if (auto receiver = delegate.lock()) receiver->myArchPhotosViewDeleteClick(button.tag() - 1);
}

QHMyArchContentPicCell::QHMyArchContentPicCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<QHMyArchContentPicCell> QHMyArchContentPicCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<QHMyArchContentPicCell>(std::move(reuseIdentifier));
    const double w = ui::Screen::size().width;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentTV = team::addWorkContent(*cell);
    cell->myArchPhotosView = QHMyArchPhotosView::make({0, 130.5, w, 0});
    cell->contentView()->addSubview(cell->myArchPhotosView);
    return cell;
}

void QHMyArchContentPicCell::updateData(const std::string& text, const std::vector<std::string>& photos,
                                        int64_t maxPhotos, int64_t numOfLine) {
    contentTV->setText(text);
    if (contentTV->text().empty()) {
        contentTV->setTextColor(team::grey(119));
        contentTV->setText(kPlaceholder);
    }
    myArchPhotosView->removeFromSuperview();
    const double w = ui::Screen::size().width;
    myArchPhotosView = QHMyArchPhotosView::make({0, 130.5, w, 0});
    contentView()->addSubview(myArchPhotosView);
    myArchPhotosView->updateData(photos, maxPhotos, numOfLine);
    myArchPhotosView->setFrame({0, 130.5, w, QHMyArchPhotosView::viewForHeight(photos, maxPhotos, numOfLine)});
}

double QHMyArchContentPicCell::cellForHeight(const std::string&, const std::vector<std::string>& photos,
                                             int64_t maxPhotos, int64_t numOfLine) {
    return QHMyArchPhotosView::viewForHeight(photos, maxPhotos, numOfLine) + 140;
}
