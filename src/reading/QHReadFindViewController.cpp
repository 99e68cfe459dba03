/*
 * Shows a three-column grid of editors below a header with article type buttons. viewDidLoad sets
 * up the grid and starts a refresh; list_ then calls loadAuthorList, and an accepted answer ends
 * in reloadData, which makes the grid ask again for its count and cells. Those read straight from
 * list_.records(), the one store the grid and the taps share. Tapping a type or an editor pushes
 * the matching page when there is a navigation controller.
 */
#include "reading/QHReadFindViewController.h"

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
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHEditorViewController.h"
#include "reading/QHReadTypeViewController.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

struct TypeEntry {
    const char* title;
    const char* image;
};
// The position matters: fillHeader derives a button's tag from it and typeButtonClick turns that
// tag into a type_id, so reordering or adding entries means changing that mapping too.
constexpr TypeEntry kTypes[] = {{"图文", "read_picTxt"}, {"视频", "read_video"}};
// Division rounded up for three buttons to a row: two entries give (2 - 1) / 3 + 1 = 1 row, four
// would give 2.
constexpr int64_t kTypeRows = (int64_t(std::size(kTypes)) - 1) / 3 + 1;
constexpr const char* kEditorCell = "QHReadEditorCell";
constexpr const char* kHeader = "Header";

ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }

}  // namespace

// ---- The editor cell

QHReadEditorCell::QHReadEditorCell() : ui::CollectionViewCell(ui::Rect{0, 0, QHReadFindViewController::itemWidth(), 1.2 * QHReadFindViewController::itemWidth()}) {
    const double width = frame().width;
    const double height = frame().height;
    setBackgroundColor(ui::Color::clear());
    // The picture is a square turned into a circle by a radius of half its side, centred 20 points
    // above the cell's middle. For a cell 100 wide and 120 high, the side is 60, the picture spans
    // y 10 to 70, and the name starts at 85.
    const double side = width - 40;
    avatar = std::make_shared<ui::ImageView>(ui::Rect{(width - side) / 2, height / 2 - 20 - side / 2, side, side});
    avatar->setBackgroundColor(ui::Color::clear());
    avatar->setCornerRadius(side / 2);
    avatar->setClipsToBounds(true);
    contentView()->addSubview(avatar);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{0, side + 25, width, 15});
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextColor(ui::Color::black());
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(nameLabel);
}

void QHReadEditorCell::updateDataWithItems(const Json& items, int64_t item) {
    // Items that are not an array, or an index outside it, give a null record instead of a read
    // past the end.
    const Json record = items.is_array() && item >= 0 && size_t(item) < items.size() ? items[size_t(item)] : Json();
    // Picked anew on each fill, so the same editor can get a different colour after a reload.
    avatar->setBackgroundColor(UIColor::randomColor());
    nameLabel->setText(strValue(record, "name", ""));
    avatar->setImageWithURL(strValue(record, "img", ""), render::Image::named("common_default_person"));
}

// ---- Discovery

double QHReadFindViewController::itemWidth() { return (ui::Screen::size().width - 20) / 3; }

void QHReadFindViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("发现");
    // The base parameters are kept for the page's lifetime; loadAuthorList overwrites just "page"
    // before each request.
    dictionary_ = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    const double w = itemWidth();
    ui::CollectionViewFlowLayout layout;
    layout.itemSize = {w, 1.2 * w};
    // This height has to agree with what fillHeader builds: the button rows plus 10, then the
    // 40-point strip. On a 320-point screen an item is 100 wide, so the header is 120 + 10 + 40 =
    // 170 high.
    layout.headerReferenceSize = {screen.width, 1.2 * w * double(kTypeRows) + 10 + 40};
    collection_ = std::make_shared<ui::CollectionView>(ui::Rect{0, 64, screen.width, screen.height - 64}, layout);
    collection_->setBackgroundColor(ui::Color::clear());
    // shared_from_this needs the controller to be owned by a shared_ptr already, so it can't be
    // created on the stack.
    auto self = std::static_pointer_cast<QHReadFindViewController>(shared_from_this());
    collection_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collection_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    // The identifiers registered here must be the ones cellForItem and viewForSupplementaryElement
    // dequeue with.
    collection_->registerCell(kEditorCell, [] { return std::make_shared<QHReadEditorCell>(); });
    collection_->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, kHeader,
                                           [] { return std::make_shared<ui::CollectionReusableView>(); });
    view()->addSubview(collection_);

    // list_ belongs to this controller and keeps the loader, so a strong pointer in the closure
    // would form a cycle and the page would never be freed.
    std::weak_ptr<QHReadFindViewController> weak = self;
    // Only the pull-down: the grid shows page 1 of the editors.
    collection_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    list_.attach(collection_, [weak](int64_t page) {
        if (auto s = weak.lock()) s->loadAuthorList(page);
    });
    // Comes after attach, since the first load needs the loader handed over there.
    list_.refresh();
}

void QHReadFindViewController::loadAuthorList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary_["page"] = page;
    std::weak_ptr<QHReadFindViewController> weak = std::static_pointer_cast<QHReadFindViewController>(shared_from_this());
    // Taken before the request goes out and passed along with its answer, so the paging helpers
    // can tell which load that answer belongs to.
    const auto load = list_.generation();
    track(HTTPManager::weiyuedu_authorlist(
        dictionary_,
        [weak, load](bool, const api::Message&, const Json& data) {
            // The page may be gone when the answer arrives, so the null test must stay ahead of
            // the dereference. When pageLoaded returns false the grid is left as it is.
            auto self = weak.lock();
            if (!self || !reading::pageLoaded(*self, self->list_, load, data)) return;
            self->collection_->reloadData();
        },
        [weak, load](bool shown, const api::Message& message) {
            if (auto self = weak.lock()) reading::pageLoadFailed(*self, self->list_, load, shown, message);
        }));
}

// The count comes from the live records, so any change to them has to be followed by reloadData or
// the grid and its data disagree.
int64_t QHReadFindViewController::numberOfItems(ui::CollectionView&, int64_t) { return int64_t(list_.records().size()); }

ui::CollectionViewCellPtr QHReadFindViewController::cellForItem(ui::CollectionView& collectionView,
                                                               const ui::IndexPath& indexPath) {
    // The cast gives null if the dequeued cell is of another class, hence the test before filling.
    auto cell = std::dynamic_pointer_cast<QHReadEditorCell>(collectionView.dequeueReusableCell(kEditorCell, indexPath));
    if (cell) cell->updateDataWithItems(list_.records(), indexPath.row);
    return cell;
}

ui::CollectionReusableViewPtr QHReadFindViewController::viewForSupplementaryElement(ui::CollectionView& collectionView,
                                                                                   const std::string& kind,
                                                                                   const ui::IndexPath& indexPath) {
    auto header = collectionView.dequeueReusableSupplementaryView(kind, kHeader, indexPath);
    // The same header view can be dequeued again, so it is refilled on each request rather than
    // built once.
    if (header) fillHeader(*header);
    return header;
}

void QHReadFindViewController::fillHeader(ui::View& header) {
    // Clears what an earlier fill left, otherwise buttons and labels would pile up. The loop walks
    // a copy because removing a view changes the header's own list of subviews.
    for (const auto& old : std::vector<ui::ViewPtr>(header.subviews())) old->removeFromSuperview();
    const double width = ui::Screen::size().width;
    const double w = itemWidth();
    auto types = std::make_shared<ui::View>(ui::Rect{0, 0, width, 1.2 * w * double(kTypeRows) + 10});
    types->setBackgroundColor(ui::Color::clear());
    header.addSubview(types);
    std::weak_ptr<QHReadFindViewController> weak = std::static_pointer_cast<QHReadFindViewController>(shared_from_this());
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        // The remainder picks the column and the quotient the row, with 10 points between columns.
        // With w = 100 the second entry lands at x 110, y 10, and a fourth would start the next
        // row at x 0, y 130.
        auto item = std::make_shared<ui::View>(ui::Rect{double(i % 3) * (w + 10), 1.2 * w * double(i / 3) + 10, w, 1.2 * w});
        item->setBackgroundColor(ui::Color::clear());
        types->addSubview(item);
        const double side = w - 40;
        auto button = std::make_shared<ui::Button>(ui::Rect{w / 2 - side / 2, 0.6 * w - 20 - side / 2, side, side});
        button->setBackgroundColor(ui::Color::clear());
        button->setImage(render::Image::named(kTypes[i].image));
        button->setCornerRadius(side / 2);
        button->setClipsToBounds(true);
        // Tags run from 999 in the order of kTypes: "图文" gets 999 and "视频" 1000, the value
        // typeButtonClick tests for.
        const int64_t tag = 999 + int64_t(i);
        button->setTag(tag);
        // The tag is captured by value because the loop variable is gone by the time of a tap; the
        // weak pointer keeps the button from holding the page alive.
        button->addTarget([weak, tag](ui::Control&) { if (auto s = weak.lock()) s->typeButtonClick(tag); }, ui::TouchUpInside);
        item->addSubview(button);
        auto label = std::make_shared<ui::Label>(ui::Rect{0, side + 25, w, 15});
        label->setFont(UIFont::regular(15));
        label->setTextColor(ui::Color::black());
        label->setBackgroundColor(ui::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setTag(200);
        label->setText(kTypes[i].title);
        item->addSubview(label);
    }
    auto strip = std::make_shared<ui::View>(ui::Rect{0, types->frame().maxY(), width, 40});
    strip->setBackgroundColor(ui::Color::clear());
    header.addSubview(strip);
    // What is left after two 20-point margins and the 80-point title is split between two lines.
    // At width 320 each is 100 long, from 20 to 120 and from 200 to 300, with the title in
    // between. Their y of 15 is the middle of the title's height of 30.
    const double t = (width - 120) / 2;
    for (double x : {20.0, 20 + t + 80}) {
        auto line = std::make_shared<ui::View>(ui::Rect{x, 15, t, 0.5});
        line->setBackgroundColor(grey(153));
        strip->addSubview(line);
    }
    auto title = std::make_shared<ui::Label>(ui::Rect{20 + t, 0, 80, 30});
    title->setText("推荐小编");
    title->setFont(UIFont::regular(15));
    title->setTextColor(grey(153));
    title->setBackgroundColor(ui::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setCornerRadius(4);
    title->setBorderWidth(0.5);
    title->setBorderColor(grey(203));
    strip->addSubview(title);
    // Uses the real heights of the two parts, which add up to the header height set in
    // viewDidLoad.
    auto frame = header.frame();
    frame.height = types->frame().height + strip->frame().height;
    header.setFrame(frame);
}

void QHReadFindViewController::typeButtonClick(int64_t tag) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<QHReadTypeViewController>();
    // Tag 1000 opens type 1 and any other tag type 0, so a third button would also open type 0
    // until it is given a case here.
    page->type_id = tag == 1000 ? 1 : 0;
    // Set before the push, because the transition to the new page takes it into account.
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

void QHReadFindViewController::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto navigation = navigationController();
    if (!navigation) return;
    const Json& records = list_.records();
    auto editor = std::make_shared<QHEditorViewController>();
    // The row is checked against the current records, which may have changed since the cell was
    // drawn. A negative row becomes a huge unsigned number and fails the same test, so the editor
    // page then receives a null record.
    editor->receiveDict = size_t(indexPath.row) < records.size() ? records[size_t(indexPath.row)] : Json();
    navigation->pushViewController(editor, true);
}
