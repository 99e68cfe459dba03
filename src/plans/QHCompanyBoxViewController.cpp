/*
 * Shows a grid of companies fetched once when the view loads, and reports the one tapped. The
 * screen value that marks the current choice has to arrive before the cells are built, since it is
 * compared as each cell is filled. The reply fills dataArray and reloads the grid; cells then copy
 * their record from it by index. A tap is traced from button to cell to index to record, and that
 * record outlives the page on its way to the delegate.
 */
#include "plans/QHCompanyBoxViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// ---- QHCompanyBoxCell

QHCompanyBoxCell::QHCompanyBoxCell() {
    companyBtn = std::make_shared<ui::Button>();
    companyBtn->setBackgroundColor(ui::Color::clear());
    companyBtn->titleLabel()->setFont(UIFont::regular(14));
    companyBtn->titleLabel()->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    companyBtn->setTitleColor(UIColor::black05());
    companyBtn->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    companyBtn->setCornerRadius(4);
    companyBtn->setBorderWidth(0.5);
    companyBtn->setBorderColor(UIColor::black95());
    contentView()->addSubview(companyBtn);
}

void QHCompanyBoxCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // Set here because the constructor does not know the cell's size. On a 390-point screen a cell
    // is 130 by 50, which leaves a button of 100 by 30.
    companyBtn->setFrame({15, 10, bounds().width - 30, 30});
}

void QHCompanyBoxCell::updateData() { companyBtn->setTitle(plans::textOf(dict, "c_name")); }

// ---- QHCompanyBoxViewController

void QHCompanyBoxViewController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys are ignored, and a value that does not convert to an integer counts as 0.
    if (key == "defaultId") defaultId = json_convert::toInt64(value).value_or(0);
}

void QHCompanyBoxViewController::loadView() {
    // The key handler belongs to the page's own view, so a strong pointer in it would keep the
    // page alive for good.
    std::weak_ptr<QHCompanyBoxViewController> weak = std::static_pointer_cast<QHCompanyBoxViewController>(shared_from_this());
    loadViewHearingKeys([weak](const ui::KeyPress& press) {
        auto page = weak.lock();
        // Control with Escape is left unhandled, like any other key.
        if (!page || press.key != ui::Key::Escape || press.control) return false;
        page->navigationBarRightButtonPressed(page->navBarRightBtn.get());
        return true;
    });
}

void QHCompanyBoxViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择公司");
    setNavigationBarLeftButtonHidden();
    setNavigationBarRightButtonTitle("关闭");
    navBarRightBtn->setAccessibilityIdentifier("back");
    dataArray = Json::array();
    const auto screen = ui::Screen::size();
    ui::CollectionViewFlowLayout layout;
    // Three cells of a third each fill the row exactly, so the spacing below has to stay 0 or the
    // third would wrap to the next row.
    layout.itemSize = {screen.width / 3, 50};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    collection = std::make_shared<ui::CollectionView>(ui::Rect{0, 74, screen.width, screen.height - 64 - 10}, layout);
    collection->setBackgroundColor(ui::Color::clear());
    collection->registerCell("QHCompanyBoxCell", [] { return std::make_shared<QHCompanyBoxCell>(); });
    auto self = std::static_pointer_cast<QHCompanyBoxViewController>(shared_from_this());
    collection->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collection->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view()->addSubview(collection);

    // Both callbacks take this indicator down; a new way out of the request has to do so too.
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
    std::weak_ptr<QHCompanyBoxViewController> weak = self;
    track(HTTPManager::v6_company(
        currentUser()->mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            // The page may have been closed before the reply came, in which case the reply is
            // dropped.
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Data that is not an array adds nothing, and the grid stays empty.
            if (data.is_array())
                for (const auto& company : data) page->dataArray.push_back(company);
            page->collection->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            if (shown) page->showHttpRequestFailMessage(message);
        }));
}

int64_t QHCompanyBoxViewController::numberOfItems(ui::CollectionView&, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

ui::CollectionViewCellPtr QHCompanyBoxViewController::cellForItem(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) {
    // The static cast holds because only QHCompanyBoxCell is registered under this identifier.
    auto cell = std::static_pointer_cast<QHCompanyBoxCell>(collectionView.dequeueReusableCell("QHCompanyBoxCell", indexPath));
    cell->dict = indexPath.item() < static_cast<int64_t>(dataArray.size()) ? dataArray[indexPath.item()] : Json();
    cell->updateData();
    // A reused cell still has its tap handler. Adding another on each pass would run
    // companyBtnClick several times for one tap.
    if (!cell->companyBtn->hasTargets(ui::TouchUpInside))
        plans::onTap(cell->companyBtn, shared_from_this(), [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHCompanyBoxViewController&>(page).companyBtnClick(sender);
        });
    const bool chosen = defaultId == longValue(cell->dict, "c_id");
    cell->companyBtn->setSelected(chosen);
    // Both colours are set explicitly, as a reused cell may still carry the blue of a chosen
    // company.
    cell->companyBtn->setBackgroundColor(chosen ? UIColor::colorWithHexString("168fff") : ui::Color::clear());
    return cell;
}

std::shared_ptr<QHCompanyBoxCell> QHCompanyBoxViewController::findCell(const ui::ViewPtr& view) {
    // Climbs from the view itself through its superviews, so the button may sit at any depth in
    // the cell. A null start gives null.
    for (auto at = view; at; at = at->superview())
        if (auto cell = std::dynamic_pointer_cast<QHCompanyBoxCell>(at)) return cell;
    return nullptr;
}

void QHCompanyBoxViewController::companyBtnClick(ui::Button& sender) {
    auto cell = findCell(sender.superview());
    if (!cell) return;
    // The index is looked up at the moment of the tap, so it holds whichever record the reused
    // cell now shows. A cell without a path, or a path past the end, ends the tap without
    // dismissing.
    auto path = collection->indexPathForCell(*cell);
    if (!path || path->item() >= static_cast<int64_t>(dataArray.size())) return;
    // Copied, because the completion may run after the page and its dataArray are gone. For the
    // same reason it captures the weak opener and not the page.
    const Json company = dataArray[path->item()];
    std::weak_ptr<QHCompanyBoxViewControllerDelegate> opener = delegate;
    // The opener hears of the choice once the grid has gone.
    dismissViewController(true, [opener, company] {
        if (auto listener = opener.lock()) listener->didSelectedCompanyMessage(company);
    });
}

// Closing tells the delegate nothing, so the opener keeps its earlier choice.
void QHCompanyBoxViewController::navigationBarRightButtonPressed(ui::Control*) { dismissViewController(true); }
