/*
 * Fetches greeting-card templates from the server, shows their pictures in a grid and opens the
 * card editor for the one tapped. The screen values must be set before viewDidLoad, which turns
 * them once into the request dictionary that loadCardList sends on the first load and on each pull
 * to refresh. A successful reply replaces dataArray, the list behind the item count, the cells and
 * the taps. A failed one leaves the earlier cards in place.
 */
#include "customers/QHGreetingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CardEditingViewController.h"
#include "customers/CustomerRecords.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHGreetingCell::QHGreetingCell() {
    setCornerRadius(5);
    setClipsToBounds(true);
    imgv = std::make_shared<ui::ImageView>();
    imgv->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgv->setClipsToBounds(true);
    contentView()->addSubview(imgv);
}

void QHGreetingCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // The picture is created without a frame, so it takes its size from the content view here,
    // after the base class has done its layout.
    imgv->setFrame(contentView()->bounds());
}

void QHGreetingCell::updateData() {
    const auto placeholder = render::Image::named("common_default");
    const std::string url = customers::text(dict, "valuem");
    // An empty address still sets the placeholder, so that a reused cell does not keep the picture
    // of its previous card.
    if (url.empty()) imgv->setImage(placeholder);
    else imgv->setImageWithURL(url, placeholder);
}

void QHGreetingViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "userDict") {
        // Anything but an object clears the customer, and receiveDictFor then works as for no
        // customer.
        if (value.is_object()) userDict = value;
        else userDict.reset();
    } else if (key == "type_id") {
        // A value that cannot be read as an integer becomes 0, which viewDidLoad takes as no type
        // filter.
        type_id = json_convert::toInt64(value).value_or(0);
    } else if (key == "titleStr") {
        titleStr = value.is_string() ? value.get<std::string>() : "";
    }
}

// With customer {id 7, title "A"} and card {id 3, title "B", valuem "u"} the result is {id 7,
// title "A", valuem "u"}. Without a customer only valuem "u" is left.
Json QHGreetingViewController::receiveDictFor(const std::optional<Json>& customer, const Json& card) {
    Json received = customer && customer->is_object() ? *customer : Json::object();
    if (card.is_object())
        received.update(card);
    // A card's "title" names the card and its "id" the template: the recipient ("title") and the
    // customer sent as "customerid" ("id") stay the customer's, or stay empty without one.
    for (const char* key : {"title", "id"}) {
        // The update above has already put the card's own values under these keys, so they must be
        // overwritten or erased, not just skipped.
        if (customer && customer->is_object() && customer->contains(key)) received[key] = (*customer)[key];
        else received.erase(key);
    }
    return received;
}

void QHGreetingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("祝福贺卡");
    const auto screen = ui::Screen::size();
    ui::CollectionViewFlowLayout layout;
    // Two side insets and two gaps take 40 of the 50, which leaves 10 to spare for a row of three.
    // On a screen 375 wide a card is about 108.3 by 162.5.
    const double width = (screen.width - 50) / 3;
    layout.itemSize = {width, width * 1.5};
    layout.sectionInset = {10, 10, 10, 10};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 10;
    collection = std::make_shared<ui::CollectionView>(ui::Rect{0, 64, screen.width, screen.height - 64}, layout);
    collection->setBackgroundColor(ui::Color::clear());
    auto self = std::static_pointer_cast<QHGreetingViewController>(shared_from_this());
    collection->registerCell("QHGreetingCell", [] { return std::make_shared<QHGreetingCell>(); });
    collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    view()->addSubview(collection);

    remindLbl = std::make_shared<ui::Label>(ui::Rect{0, 0, screen.width, 30});
    remindLbl->setFont(UIFont::regular(16));
    remindLbl->setTextColor(UIColor::colorWithHexString("CBCBCB"));
    remindLbl->setTextAlignment(ui::TextAlignment::Center);
    remindLbl->setText("下拉刷新页面");
    remindLbl->setHidden(true);
    collection->addSubview(remindLbl);

    // Built once, so a type_id or titleStr changed after this point does not reach later
    // refreshes.
    dict = mustParameters();
    dict["action"] = "list";
    if (type_id != 0) dict["type"] = type_id;
    if (notEmpty(titleStr)) dict["title"] = titleStr;

    // The controller owns the collection and through it the refresh closure, so a strong pointer
    // in there would keep both alive for good.
    std::weak_ptr<QHGreetingViewController> weak = self;
    collection->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto grid = weak.lock()) grid->loadCardList();
    }));
    // The content counts as ready once the first request has been answered, even by a failure, and
    // no image load is running. The loader is shared, so loads begun elsewhere count too. A
    // controller that is gone has nothing left to wait for.
    ui::PendingContent::add(self, [weak] {
        auto grid = weak.lock();
        return !grid || (grid->hasLoaded() && net::ImageLoader::shared().loadsInFlight() == 0);
    });
    loadCardList();
}

void QHGreetingViewController::loadCardList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHGreetingViewController> weak = std::static_pointer_cast<QHGreetingViewController>(shared_from_this());
    track(HTTPManager::getcards(
        dict,
        [weak](bool, const api::Message&, const Json& data) {
            auto grid = weak.lock();
            if (!grid) return;
            // Set on success and failure alike, or the pending check in viewDidLoad would go on
            // waiting after a failed request.
            grid->loaded_ = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(grid->view());
            if (auto& header = grid->collection->refreshHeader()) header->endRefreshing();
            // Anything but an array is stored as an empty one, so size and index access stay valid
            // for the grid.
            grid->dataArray = data.is_array() ? data : Json::array();
            grid->remindLbl->setHidden(true);
            grid->collection->reloadData();
        },
        [weak](bool, const api::Message& message) {
            auto grid = weak.lock();
            if (!grid) return;
            grid->loaded_ = true;
            if (auto& header = grid->collection->refreshHeader()) header->endRefreshing();
            // The hint to pull down appears only when there are no cards from an earlier load to
            // show.
            if (grid->dataArray.empty()) grid->remindLbl->setHidden(false);
            grid->showHttpRequestFailMessage(message);
        }));
}

int64_t QHGreetingViewController::numberOfItems(ui::CollectionView&, int64_t) { return int64_t(dataArray.size()); }

ui::CollectionViewCellPtr QHGreetingViewController::cellForItem(ui::CollectionView& collectionView,
                                                                const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHGreetingCell>(collectionView.dequeueReusableCell("QHGreetingCell", indexPath));
    if (!cell) cell = std::make_shared<QHGreetingCell>();
    // An index past the end gives the cell a null record instead of reading outside the array.
    cell->dict = size_t(indexPath.item()) < dataArray.size() ? dataArray[size_t(indexPath.item())] : Json();
    cell->updateData();
    return cell;
}

void QHGreetingViewController::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (size_t(indexPath.item()) >= dataArray.size()) return;
    auto editor = std::make_shared<CardEditingViewController>();
    // The editor gets its data before it is pushed, so the data is there when its view loads.
    editor->receiveDict = receiveDictFor(userDict, dataArray[size_t(indexPath.item())]);
    customers::pushScreen(editor, navigationController());
}
