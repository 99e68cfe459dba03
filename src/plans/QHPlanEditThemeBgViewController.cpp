/*
 * Lets the user pick a theme colour and a background picture for a plan from a two-section grid,
 * and reports both to a delegate on confirmation. Selection is held as two indexes, one for the
 * colour and one into the picture array, and the cells draw their check marks by comparing their
 * own index with these, so a change shows only after a reload. Pictures come from a server request
 * started in viewDidLoad, and the picture chooser can append more. One extra tile after the last
 * picture opens that chooser.
 */
#include "plans/QHPlanEditThemeBgViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {

double screenWidth() { return ui::Screen::size().width; }

// Builds the check mark at its own size, 5 points in from the tile's top right corner. For a tile
// 90 wide and a mark 20 wide, x is 90 - 5 - 20 = 65.
std::shared_ptr<ui::ImageView> checkMark(double tileWidth) {
    auto mark = std::make_shared<ui::ImageView>(render::Image::named("mine_selected"));
    auto frame = mark->frame();
    frame.x = tileWidth - 5 - frame.width;
    frame.y = 5;
    mark->setFrame(frame);
    return mark;
}

}  // namespace

// ---- Cells

QHPlanCollectionReusableView::QHPlanCollectionReusableView() {
    setBackgroundColor(ui::Color::white());
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, screenWidth() - 20, 40});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setFont(UIFont::regular(12));
    titleLabel->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    addSubview(titleLabel);
}

void QHPlanCollectionReusableView::updataTitle(const std::string& title) { titleLabel->setText(title); }

// Number 0 has no case of its own: it shares the default with every out-of-range number.
// updateData falls back to colour row 0 in the same way, so name and colour stay paired.
std::string QHPlanThemeColorCollectionViewCell::colorName(int64_t number) {
    switch (number) {
        case 1: return "平安绿";
        case 2: return "幸福黄";
        case 3: return "吉橙色";
        default: return "宁静蓝";
    }
}

QHPlanThemeColorCollectionViewCell::QHPlanThemeColorCollectionViewCell() {
    setBackgroundColor(ui::Color::white());
    // Must stay equal to the width sizeForItem gives section 0, or the label and its check mark no
    // longer fit the cell.
    const double width = screenWidth() / 4 - 10;
    colorLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, width, 40});
    colorLabel->setTextColor(ui::Color::white());
    colorLabel->setFont(UIFont::regular(12));
    colorLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(colorLabel);
    selectImg = checkMark(width);
    colorLabel->addSubview(selectImg);
}

void QHPlanThemeColorCollectionViewCell::updateData(int64_t number, bool selected) {
    static const int kColours[][3] = {{57, 121, 176}, {86, 165, 34}, {231, 143, 29}, {222, 50, 17}};
    // The bounds check has to come before the table is indexed; 7, for example, gives row 0,
    // matching the default name.
    const auto& rgb = kColours[number >= 0 && number <= 3 ? number : 0];
    colorLabel->setText(colorName(number));
    colorLabel->setBackgroundColor(UIColor::colorWithRedi(rgb[0], rgb[1], rgb[2]));
    selectImg->setHidden(!selected);
}

QHPlanThemeCollectionViewCell::QHPlanThemeCollectionViewCell() {
    setBackgroundColor(ui::Color::white());
    // Same formula as sizeForItem uses for the picture section; the two have to change together.
    const double side = screenWidth() / 3 - 10;
    pictureImg = std::make_shared<ui::ImageView>(ui::Rect{0, 0, side, side});
    pictureImg->setClipsToBounds(true);
    contentView()->addSubview(pictureImg);
    selectImg = checkMark(side);
    contentView()->addSubview(selectImg);
}

// Cells are reused, so both branches set the image as well as the mark's visibility; otherwise a
// tile could keep what its previous position showed. The extra tile hides its mark even while its
// index is the selected one.
void QHPlanThemeCollectionViewCell::updateData(const std::string& thumbnail, bool selected, bool last) {
    if (last) {
        pictureImg->setImage(render::Image::named("common_selected_pic"));
        selectImg->setHidden(true);
        return;
    }
    pictureImg->setImageWithURL(thumbnail, render::Image::named("common_default_person"));
    selectImg->setHidden(!selected);
}

// ---- QHPlanEditThemeBgViewController

void QHPlanEditThemeBgViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that can't be converted becomes an empty text or 0, and 0 is the first colour.
    // Unknown keys are ignored.
    if (key == "planid") planid = json_convert::toText(value).value_or("");
    else if (key == "selectColorNum") selectColorNum = json_convert::toInt64(value).value_or(0);
    else if (key == "selectPicUrl") selectPicUrl = json_convert::toText(value).value_or("");
}

void QHPlanEditThemeBgViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("主题背景选择");
    view()->setBackgroundColor(ui::Color::white());
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    // shared_from_this needs the page to be owned by a shared_ptr already, which is why this
    // wiring can't move into a constructor.
    auto self = std::static_pointer_cast<QHPlanEditThemeBgViewController>(shared_from_this());

    // The grid fills the space between the top 64 points and the 60-point bottom bar: on a screen
    // 568 high it gets 444.
    myCollectionView = std::make_shared<ui::CollectionView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 60},
                                                            ui::CollectionViewFlowLayout{});
    myCollectionView->setBackgroundColor(ui::Color::clear());
    myCollectionView->setAlwaysBounceVertical(true);
    // These identifiers must match the ones used when dequeuing, because the static casts there
    // rely on each name producing exactly this type.
    myCollectionView->registerCell("QHPlanThemeColorCollectionViewCell", [] { return std::make_shared<QHPlanThemeColorCollectionViewCell>(); });
    myCollectionView->registerCell("QHPlanThemeCollectionViewCell", [] { return std::make_shared<QHPlanThemeCollectionViewCell>(); });
    myCollectionView->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, "QHPlanCollectionReusableView",
                                                [] { return std::make_shared<QHPlanCollectionReusableView>(); });
    // The page owns the grid, so the grid gets only weak references back; strong ones would form a
    // cycle and keep both alive.
    myCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    myCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view()->addSubview(myCollectionView);

    auto bar = plans::bottomBar(60);
    auto ok = plans::blueButton({10, 10, screen.width - 20, 40}, "确 定");
    plans::onTap(ok, self, [](ui::ViewController& page, ui::Button&) { static_cast<QHPlanEditThemeBgViewController&>(page).okBtnClick(); });
    bar->addSubview(ok);
    view()->addSubview(bar);

    // Works on a copy, so the request's own keys don't end up in the page's dictionary.
    Json parameters = dictionary;
    parameters["page"] = 1;
    parameters["type"] = 1;
    parameters["plan_id"] = planid;
    parameters["c_id"] = currentUser()->companyid;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
    // The callbacks hold the page weakly: a reply that arrives after the page is gone finds
    // nothing to lock and does nothing.
    std::weak_ptr<QHPlanEditThemeBgViewController> weak = self;
    track(HTTPManager::getImagesList(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // A reply that isn't an array adds nothing, which leaves just the chooser tile if no
            // picture was there before. Appending keeps the indexes of entries already in the
            // array valid.
            if (data.is_array())
                for (const auto& picture : data) page->pictureArray.push_back(picture);
            // Has to run before the reload, since cellForItem reads the index it sets.
            page->markThemePicture();
            page->myCollectionView->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            if (shown) page->showHttpRequestFailMessage(message);
        }));
}

void QHPlanEditThemeBgViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Nothing to mark or redraw until there is at least one picture and the grid exists.
    if (pictureArray.empty() || !myCollectionView) return;
    markThemePicture();
    myCollectionView->reloadData();
}

// Turns the picture address into an index by taking the first entry whose large address equals it.
// With addresses a, b, c and b selected, the index becomes 1. Without a match the index keeps its
// earlier value.
void QHPlanEditThemeBgViewController::markThemePicture() {
    for (size_t i = 0; i < pictureArray.size(); ++i)
        if (plans::textOf(pictureArray[i], "ril_big_url") == selectPicUrl) {
            selectPicNum = static_cast<int64_t>(i);
            return;
        }
}

int64_t QHPlanEditThemeBgViewController::numberOfItems(ui::CollectionView&, int64_t section) {
    // The 4 must agree with the colour table and names in the colour cell. The picture section has
    // one tile more than the array, so it is never empty: 5 pictures give 6 tiles, and index 5 is
    // the chooser.
    return section == 0 ? 4 : static_cast<int64_t>(pictureArray.size()) + 1;
}

ui::Size QHPlanEditThemeBgViewController::sizeForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const double width = screenWidth();
    // On a screen 320 wide, colour tiles are 70 by 40 and picture tiles about 96.7 square, which
    // leaves 40 and 30 points per row for gaps.
    if (indexPath.section == 0) return {width / 4 - 10, 40};
    return {width / 3 - 10, width / 3 - 10};
}

ui::Size QHPlanEditThemeBgViewController::referenceSizeForHeader(ui::CollectionView&, int64_t) { return {screenWidth(), 40}; }

ui::CollectionReusableViewPtr QHPlanEditThemeBgViewController::viewForSupplementaryElement(ui::CollectionView& collectionView,
                                                                                          const std::string& kind,
                                                                                          const ui::IndexPath& indexPath) {
    auto header = std::static_pointer_cast<QHPlanCollectionReusableView>(
        collectionView.dequeueReusableSupplementaryView(kind, "QHPlanCollectionReusableView", indexPath));
    header->updataTitle(indexPath.section == 0 ? "选择主题颜色" : "选择主题图片");
    return header;
}

ui::CollectionViewCellPtr QHPlanEditThemeBgViewController::cellForItem(ui::CollectionView& collectionView,
                                                                      const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::static_pointer_cast<QHPlanThemeColorCollectionViewCell>(
            collectionView.dequeueReusableCell("QHPlanThemeColorCollectionViewCell", indexPath));
        cell->updateData(indexPath.item(), indexPath.item() == selectColorNum);
        return cell;
    }
    auto cell = std::static_pointer_cast<QHPlanThemeCollectionViewCell>(
        collectionView.dequeueReusableCell("QHPlanThemeCollectionViewCell", indexPath));
    // The chooser tile's index equals the array size, so this test must guard the lookup below,
    // which would otherwise read past the end.
    const bool last = indexPath.item() >= static_cast<int64_t>(pictureArray.size());
    cell->updateData(last ? "" : plans::textOf(pictureArray[indexPath.item()], "ril_small_url"),
                     indexPath.item() == selectPicNum, last);
    return cell;
}

void QHPlanEditThemeBgViewController::didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        selectColorNum = indexPath.item();
        collectionView.reloadData();
        return;
    }
    // Tapping the chooser tile also stores its index, which lies one past the last picture;
    // chosenPicture answers with an empty text for it.
    selectPicNum = indexPath.item();
    collectionView.reloadData();
    if (indexPath.item() < static_cast<int64_t>(pictureArray.size())) return;
    // The chooser is created by name, so it is reached through an interface cast, and this page is
    // handed over as its delegate. A screen without that interface gets no delegate.
    auto self = std::dynamic_pointer_cast<QHPlanPicChooseViewControllerDelegate>(shared_from_this());
    QHHelper::pushScreenNamed("QHPlanPicChooseViewController", navigationController(), {{"planid", planid}, {"picType", 0}}, [self](const ui::ViewControllerPtr& screen) {
                               if (auto taker = std::dynamic_pointer_cast<QHPlanPicChooseDelegateTaker>(screen))
                                   taker->setPlanPicChooseDelegate(self);
                           });
}

void QHPlanEditThemeBgViewController::planPicChooseViewControllerPicUrl(const std::string& picUrl) {
    // An empty address changes nothing.
    if (!notEmpty(picUrl)) return;
    // The one address fills both keys because the cell reads the small one and chosenPicture the
    // large one.
    pictureArray.push_back({{"ril_big_url", picUrl}, {"ril_small_url", picUrl}});
    // The new picture is selected at the end of the array: with 5 pictures before, it gets index
    // 5, and the chooser tile moves to 6.
    selectPicNum = static_cast<int64_t>(pictureArray.size()) - 1;
    if (myCollectionView) myCollectionView->reloadData();
}

std::string QHPlanEditThemeBgViewController::chosenPicture() const {
    // Covers a negative index, an empty array and the chooser tile, so the lookup below stays in
    // range.
    if (selectPicNum < 0 || selectPicNum >= static_cast<int64_t>(pictureArray.size())) return "";
    return plans::textOf(pictureArray[selectPicNum], "ril_big_url");
}

void QHPlanEditThemeBgViewController::okBtnClick() {
    // The result is delivered before the pop. The colour is always passed along, even when the
    // picture text is empty.
    if (auto listener = delegate.lock()) listener->planEditThemeBgViewControllerUpdataSelectColorNum(selectColorNum, chosenPicture());
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
