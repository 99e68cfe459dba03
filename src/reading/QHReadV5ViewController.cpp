/*
 * Runs the mixed article feed under a bar of its own. Loading the view builds the bar, fills the
 * request parameters, places the table and starts the first load, in that order. Taps lead to
 * other screens through one push helper, and the target's type or list number is set before the
 * push. The settings screen reports back through the delegate method, which either opens a reading
 * list or reads the stored mode again and reloads.
 */
#include "reading/QHReadV5ViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadBaseCell.h"
#include "reading/QHReadFindViewController.h"
#include "reading/QHReadListViewController.h"
#include "reading/QHReadTypeViewController.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* image) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(ui::Color::clear());
    button->setTitleColor(ui::Color::white());
    button->setImage(render::Image::named(image));
    button->titleLabel()->setFont(UIFont::regular(15));
    button->setExclusiveTouch(true);
    return button;
}

// Without a navigation controller the new screen is dropped and nothing happens. The flag that
// hides the bottom bar must be set before the push, because the push is what applies it.
template <class Screen>
void push(ui::ViewController& from, const std::shared_ptr<Screen>& screen) {
    auto navigation = from.navigationController();
    if (!navigation) return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

}  // namespace

void QHReadV5ViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    navView->setHidden(true);
    std::weak_ptr<QHReadV5ViewController> weak = std::static_pointer_cast<QHReadV5ViewController>(shared_from_this());

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 64});
    bar->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(bar);
    // Sits between the two 70-wide buttons: on a screen 320 wide it spans 70 to 250, where the
    // find button starts.
    auto holder = std::make_shared<ui::View>(ui::Rect{70, 20, screen.width - 140, 64});
    holder->setBackgroundColor(ui::Color::clear());
    bar->addSubview(holder);
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, screen.width - 140, 44});
    title->setBackgroundColor(ui::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(UIFont::regular(15));
    title->setText("微阅读");
    holder->addSubview(title);
    auto settings = barButton({0, 20, 70, 44}, "read_setting");
    settings->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->settingButtonClick(); }, ui::TouchUpInside);
    bar->addSubview(settings);
    auto find = barButton({screen.width - 70, 20, 70, 44}, "read_find");
    find->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->foundButtonClick(); }, ui::TouchUpInside);
    bar->addSubview(find);

    // Has to be ready before loadNewTableData below, so that the first page is already asked for
    // in the stored reading mode.
    dictionary_ = currentUser()->mustParameters();
    dictionary_["a_less"] = QHReadV5Factory::readModel();

    // Leaves out the 64 of the bar above and 49 below: on a screen 568 high the table is 455 high
    // and ends at 519.
    buildOlderTable({0, 64, screen.width, screen.height - 64 - 49});
    loadNewTableData();
}

ui::TableViewCellPtr QHReadV5ViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<QHReadBaseCell>(OlderArticleList::cellForRow(tableView, indexPath));
    // Rows are reused, so the handler is added just once per button; a second one would push two
    // pages on one tap. It captures the button and not the row number, since the same cell may
    // show another record by the time it is tapped.
    if (!cell->moreBtn->hasTargets(ui::TouchUpInside)) {
        std::weak_ptr<QHReadV5ViewController> weak = std::static_pointer_cast<QHReadV5ViewController>(shared_from_this());
        std::weak_ptr<ui::Button> button = cell->moreBtn;
        cell->moreBtn->addTarget(
            [weak, button](ui::Control&) {
                if (auto s = weak.lock()) s->showMoreItem(button.lock());
            },
            ui::TouchUpInside);
    }
    return cell;
}

// Works out the record at the time of the tap: from the button to its cell, from the cell to its
// index path, and from there to the record. A cell that is not found, or a row past the end of the
// records, ends the tap without a push.
void QHReadV5ViewController::showMoreItem(const ui::ViewPtr& button) {
    auto cell = findTableViewCell(button);
    if (!cell) return;
    auto indexPath = table->indexPathForCell(*cell);
    const Json& records = rows();
    if (!indexPath || size_t(indexPath->row) >= records.size()) return;
    auto page = std::make_shared<QHReadTypeViewController>();
    // Set before the push, because the category page reads it when its view loads.
    page->type_id = intValue(records[size_t(indexPath->row)], "type_id");
    push(*this, page);
}

void QHReadV5ViewController::foundButtonClick() { push(*this, std::make_shared<QHReadFindViewController>()); }

void QHReadV5ViewController::settingButtonClick() {
    auto settings = std::make_shared<QHReadSettingViewController>();
    // The delegate interface is a separate base of this class, so the pointer is first cast down
    // to the class and then over to the interface.
    settings->delegate = std::static_pointer_cast<QHReadSettingViewControllerDelegate>(
        std::static_pointer_cast<QHReadV5ViewController>(shared_from_this()));
    push(*this, settings);
}

void QHReadV5ViewController::getReadListFrom(int64_t from) {
    auto list = std::make_shared<QHReadListViewController>();
    list->from = from;
    push(*this, list);
}

// The settings screen must have stored the new mode before it reports 3, because the value is read
// back from the user defaults here. Without that step dictionary_ would keep the mode of the last
// load. Other numbers do nothing.
void QHReadV5ViewController::didSelectSettingViewAtIndex(int64_t index) {
    if (index >= 0 && index <= 2) {
        getReadListFrom(index);
    } else if (index == 3) {
        dictionary_["a_less"] = QHReadV5Factory::readModel();
        loadNewTableData();
    }
}
