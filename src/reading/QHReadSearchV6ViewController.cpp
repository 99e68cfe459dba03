/*
 * Stacks the search box, a caption strip and the keyword area from top to bottom, each placed from
 * the lower edge of the one before, then requests the keywords. The answer replaces searchArray_,
 * and refreshTagView rebuilds the buttons and fits the area's height to them. Placement and button
 * look come from static functions of QHReadSearchViewController, so a change there also shows
 * here.
 */
#include "reading/QHReadSearchV6ViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/OTagEntity.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "reading/QHReadSearchViewController.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

void QHReadSearchV6ViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("搜索");
    dictionary_ = currentUser()->mustParameters();
    const double width = ui::Screen::size().width;

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 64, width, 45});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);
    auto box = std::make_shared<ui::View>(ui::Rect{15, 8, width - 30, 30});
    box->setBackgroundColor(UIColor::colorWithHexString("f5f5f5"));
    box->setCornerRadius(5);
    bar->addSubview(box);
    auto glass = std::make_shared<ui::ImageView>(render::Image::named("common_searchTextFiled"));
    const auto glassSize = glass->frame();
    // Centres the picture in the 30-point square at the box's left end: one 16 points wide and
    // high would sit at 7, 7.
    glass->setFrame({(30 - glassSize.width) / 2, (30 - glassSize.height) / 2, glassSize.width, glassSize.height});
    box->addSubview(glass);
    searchField_ = std::make_shared<ui::TextField>(
        ui::Rect{glass->frame().maxX() + 5, 0, box->frame().width - glassSize.width - 10, 30});
    searchField_->setBackgroundColor(ui::Color::clear());
    searchField_->clearButtonMode = ui::TextFieldViewMode::Always;
    searchField_->setPlaceholder("请输入关键字");
    searchField_->setTextColor(UIColor::colorWithHexString("565656"));
    searchField_->setFont(UIFont::regular(14));
    box->addSubview(searchField_);

    auto strip = std::make_shared<ui::View>(ui::Rect{0, bar->frame().maxY() + 12, width, 40});
    strip->setBackgroundColor(ui::Color::white());
    view()->addSubview(strip);
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, 72.5, 40});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(UIFont::regular(14));
    label->setTextColor(UIColor::black35());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("热门搜索");
    strip->addSubview(label);
    // Added to the page rather than the strip because it lies just below the strip. It shares the
    // caption's x and width: the strip ends at 161, the line fills 161 to 162, and the keyword
    // area begins at 162.
    auto underline = std::make_shared<ui::View>(ui::Rect{15, strip->frame().maxY(), 72.5, 1});
    underline->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(underline);

    // Has no height until keywords arrive, so no blank white block shows meanwhile. It must exist
    // before loadTagList, whose answer fills it.
    tipsView_ = std::make_shared<ui::View>(ui::Rect{0, strip->frame().maxY() + 1, width, 0});
    tipsView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(tipsView_);
    loadTagList();
}

void QHReadSearchV6ViewController::loadTagList() {
    // The answer may come after the page is gone; the weak pointer then lets it be dropped.
    std::weak_ptr<QHReadSearchV6ViewController> weak =
        std::static_pointer_cast<QHReadSearchV6ViewController>(shared_from_this());
    reading::requestHotKeywords(*this, dictionary_, [weak](std::vector<std::string> words) {
        auto self = weak.lock();
        if (!self) return;
        self->searchArray_ = std::move(words);
        self->refreshTagView();
    });
}

void QHReadSearchV6ViewController::refreshTagView() {
    // Walks a copy, because removing a view changes the parent's own list of subviews during the
    // loop.
    for (const auto& old : std::vector<ui::ViewPtr>(tipsView_->subviews())) old->removeFromSuperview();
    const std::vector<OTagEntity> placed =
        QHReadSearchViewController::layoutTags(searchArray_, view()->frame().width, ui::Screen::size().width);
    for (const auto& entity : placed) tipsView_->addSubview(QHReadSearchViewController::tagButton(entity, 0));
    auto frame = tipsView_->frame();
    // The last tag sets the height, which relies on layoutTags putting it in the lowest row: a
    // last y of 60 gives 60 + 30 + 15 = 105. The empty case is split off because back() on an
    // empty vector is undefined.
    frame.height = placed.empty() ? 0 : placed.back().y + 30 + 15;
    tipsView_->setFrame(frame);
}
