/*
 * Gets a picture address for the opener, from a phone upload or from a tap in the server's
 * library. In the chooser, picUrl is the shared state: the opener's value, the upload reply and
 * the library's answer all write it, and reloading the table makes viewForFooter draw it again.
 * Nothing reaches the opener until a bottom button calls the delegate and pops the screen. The
 * library works the same way one level down, reporting to the chooser before it pops. Both hold
 * their delegates weakly, so a listener that has gone is simply skipped.
 */
#include "plans/QHPlanPicChooseViewController.h"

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

// ---- QHPlanNetPicChooseCell

QHPlanNetPicChooseCell::QHPlanNetPicChooseCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::white());
    // 5 above the 80-high picture and 5 below it make the 90 that recordHeight returns; change
    // these together.
    pictureImg = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 120, 80});
    pictureImg->setClipsToBounds(true);
    contentView()->addSubview(pictureImg);
    idLabel = std::make_shared<ui::Label>(ui::Rect{140, 5, 100, 80});
    idLabel->setFont(UIFont::regular(14));
    idLabel->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    contentView()->addSubview(idLabel);
}

// Both views are set on each call, because a reused cell still holds the picture and id of its
// former record.
void QHPlanNetPicChooseCell::updateData(const Json& record) {
    pictureImg->setImageWithURL(plans::textOf(record, "ril_small_url"), render::Image::named("common_default.jpg"));
    idLabel->setText(plans::textOf(record, "ril_id"));
}

// ---- QHPlanNetPicChooseViewController

void QHPlanNetPicChooseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择网络图片");
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    Options options;
    options.paging.hidesFooterWhenShort = false;
    options.emptyRow = false;
    options.estimatedRowHeight = 90;
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    loadNewTableData();
}

// The same dictionary serves each page: the four keys are overwritten in place on top of the
// user's parameters taken in viewDidLoad, so no key of an earlier page is left behind.
void QHPlanNetPicChooseViewController::requestPage(int64_t page) {
    dictionary["page"] = page;
    dictionary["type"] = 0;
    dictionary["plan_id"] = planid;
    dictionary["c_id"] = currentUser()->companyid;
    track(HTTPManager::getImagesList(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHPlanNetPicChooseViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The identifier has to equal the default one in the cell's constructor, or no cell would be
    // found for reuse.
    auto cell = std::dynamic_pointer_cast<QHPlanNetPicChooseCell>(tableView.dequeueReusableCell("QHPlanNetPicChooseCell"));
    if (!cell) cell = std::make_shared<QHPlanNetPicChooseCell>();
    cell->updateData(record);
    return cell;
}

void QHPlanNetPicChooseViewController::didSelectRecord(const Json& record) {
    if (auto chooser = delegate.lock()) chooser->planNetPicChooseViewControllerPicUrl(plans::textOf(record, "ril_big_url"));
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- QHPlanPicChooseViewController

void QHPlanPicChooseViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that can't be converted falls back to empty text or 0, and unknown keys are ignored.
    // picType has to arrive before viewDidLoad, which lays out the bottom bar from it once.
    if (key == "planid") planid = json_convert::toText(value).value_or("");
    else if (key == "picUrl") picUrl = json_convert::toText(value).value_or("");
    else if (key == "picType") picType = json_convert::toInt64(value).value_or(0);
}

void QHPlanPicChooseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择图片");
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanPicChooseViewController>(shared_from_this());
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 60}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBounces(false);
    // Weak pointers, because the screen owns the table and a strong way back would keep both
    // alive.
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    auto bar = plans::bottomBar(60);
    auto addAction = [](ui::ViewController& page, ui::Button&) { static_cast<QHPlanPicChooseViewController&>(page).addBtnClick(); };
    if (picType == 1) {
        // On a 320 wide screen half is 160, so the buttons are 140 wide at x 10 and 170, leaving
        // 10 at the edges and 20 between them.
        const double half = screen.width / 2;
        auto remove = plans::blueButton({10, 10, half - 20, 40}, "删除");
        plans::onTap(remove, self, [](ui::ViewController& page, ui::Button&) {
            static_cast<QHPlanPicChooseViewController&>(page).delegateBtnClick();
        });
        bar->addSubview(remove);
        auto add = plans::blueButton({half + 10, 10, half - 20, 40}, "确认添加");
        plans::onTap(add, self, addAction);
        bar->addSubview(add);
    } else {
        auto add = plans::blueButton({10, 10, screen.width - 20, 40}, "确认添加");
        plans::onTap(add, self, addAction);
        bar->addSubview(add);
    }
    view()->addSubview(bar);
}

ui::TableViewCellPtr QHPlanPicChooseViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell("cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->textLabel()->setText(indexPath.row == 0 ? "从手机加载" : "从图片库加载");
    return cell;
}

// Has to match the footer view built below: at width 320 that is 170, a gap of 10 and a picture
// area of 160.
double QHPlanPicChooseViewController::heightForFooter(ui::TableView&, int64_t) { return ui::Screen::size().width / 2 + 10; }

ui::ViewPtr QHPlanPicChooseViewController::viewForFooter(ui::TableView&, int64_t) {
    const double width = ui::Screen::size().width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, width / 2 + 10});
    footer->setBackgroundColor(ui::Color::clear());
    // Each call makes a new image view and replaces pictureView, which is how a changed picUrl
    // shows after a reload. With an empty picUrl no image is set.
    pictureView = std::make_shared<ui::ImageView>(ui::Rect{0, 10, width, width / 2});
    pictureView->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (notEmpty(picUrl)) pictureView->setImageWithURL(picUrl, nullptr);
    footer->addSubview(pictureView);
    return footer;
}

void QHPlanPicChooseViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row == 0) {
        openImagePicker();
        return;
    }
    // numberOfRows gives a second row just for picType 1; this check keeps the library closed for
    // other types as well.
    if (picType != 1) return;
    auto library = std::make_shared<QHPlanNetPicChooseViewController>();
    library->planid = planid;
    library->delegate = std::dynamic_pointer_cast<QHPlanNetPicChooseViewControllerDelegate>(shared_from_this());
    library->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(library, true);
}

void QHPlanPicChooseViewController::imagePickDone(const std::string&, const ui::ImagePtr&, const std::string& name) {
    // The server gets the picture by its bare name in the temporary folder; the local path is
    // never sent.
    dictionary["type"] = 1;
    dictionary["plan_id"] = planid;
    dictionary["c_id"] = currentUser()->companyid;
    dictionary["imageName"] = name;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在上传图片"), view());
    // The callbacks hold the screen weakly, so a reply that comes after the screen is gone does
    // nothing.
    std::weak_ptr<QHPlanPicChooseViewController> weak =
        std::static_pointer_cast<QHPlanPicChooseViewController>(shared_from_this());
    (void)HTTPManager::uploade_images(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            // The uploaded picture becomes the current choice, but the opener hears of it only
            // through addBtnClick.
            self->picUrl = plans::textOf(data, "limgurl");
            self->table->reloadData();
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // picUrl is untouched on failure, so an earlier choice can still be confirmed.
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

void QHPlanPicChooseViewController::planNetPicChooseViewControllerPicUrl(const std::string& address) {
    picUrl = address;
    if (table) table->reloadData();
}

void QHPlanPicChooseViewController::addBtnClick() {
    // An empty address means removal to the delegate, so confirming without a picture is refused
    // and the screen stays open.
    if (!notEmpty(picUrl)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请选择图片"), 1.0, view());
        return;
    }
    if (auto listener = delegate.lock()) listener->planPicChooseViewControllerPicUrl(picUrl);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Reports an empty address whatever picUrl holds; the button leading here is made just for picType
// 1.
void QHPlanPicChooseViewController::delegateBtnClick() {
    if (auto listener = delegate.lock()) listener->planPicChooseViewControllerPicUrl("");
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
