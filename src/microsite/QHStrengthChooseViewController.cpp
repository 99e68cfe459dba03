/*
 * Loads the recommended strengths, lets the user tick rows, and sends the ticked ids in one
 * request. The ticks live in selectArray as ids, not in the cells or the records, so they survive
 * cell reuse and table reloads. A tap on the row and a tap on its box both end in toggle, which
 * changes selectArray and reloads the table, and cellForRow then draws each tick from it. Both
 * requests start from a copy of the parameters stored in viewDidLoad, so that step has to come
 * before them.
 */
#include "microsite/QHStrengthChooseViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/StrengthText.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;

// Leaves 60 points at the right, the width of the widest form of the button. The label and the row
// height both use this value, so the text wraps the same way in each.
double chooseTextWidth() { return ui::Screen::size().width - 60; }

bool alreadyAdded(const Json& record) { return intValue(record, "is_select") == 1; }

}  // namespace

// ---- The row

QHStrengthChooseCell::QHStrengthChooseCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHStrengthChooseCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentLabel = makeStrengthLabel(chooseTextWidth());
    contentView()->addSubview(contentLabel);
    selectBtn = std::make_shared<ui::Button>();
    selectBtn->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    selectBtn->setTitleColor(UIColor::blue(), ui::ControlStateNormal);
    contentView()->addSubview(selectBtn);
}

// Reads dict, so the caller must set it first. Each branch sets title, images, frame and
// selection, because a reused cell may still carry the other branch's look.
void QHStrengthChooseCell::updateData(bool chosen) {
    showStrengthText(*contentLabel, strValue(dict, "value", ""), chooseTextWidth());
    const double width = ui::Screen::size().width;
    const double height = cellForHeight(dict);
    if (alreadyAdded(dict)) {
        selectBtn->setImage(nullptr, ui::ControlStateNormal);
        // Both states' images are cleared, so no tick box stays beside the text.
        selectBtn->setImage(nullptr, ui::ControlStateSelected);
        selectBtn->setTitle(std::string("已添加"), ui::ControlStateNormal);
        selectBtn->setFrame({width - 60, (height - 20) / 2, 60, 20});
        selectBtn->setSelected(false);
    } else {
        selectBtn->setTitle(std::nullopt, ui::ControlStateNormal);
        selectBtn->setImage(render::Image::named("commn_complex_unselected"), ui::ControlStateNormal);
        selectBtn->setImage(render::Image::named("commn_complex_selected"), ui::ControlStateSelected);
        // Centred in the row: with a height of 50 the 20-point box starts at y = 15.
        selectBtn->setFrame({width - 40, (height - 20) / 2, 20, 20});
        selectBtn->setSelected(chosen);
    }
}

double QHStrengthChooseCell::cellForHeight(const Json& record) {
    return strengthRowHeight(strValue(record, "value", ""), chooseTextWidth());
}

// ---- The chooser

void QHStrengthChooseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("系统推荐");
    setNavigationBarRightButtonTitle("完成");
    dictionary = currentUser()->mustParameters();
    // Both requests add keys to copies of this value, which needs an object to write into.
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeMicrositeTable(shared_from_this(), kBarHeight);
    view()->addSubview(table);
    loadDataList();
}

void QHStrengthChooseViewController::loadDataList() {
    Json parameters = dictionary;
    parameters["action"] = "companylist";
    std::weak_ptr<QHStrengthChooseViewController> weakSelf =
        std::static_pointer_cast<QHStrengthChooseViewController>(shared_from_this());
    track(HTTPManager::companyodds(
        parameters,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Any answer that is not an array becomes an empty list, so the row count and the row
            // lookup can rely on an array.
            self->dataArray = data.is_array() ? data : Json::array();
            self->table->reloadData();
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (self && shown) self->showHttpRequestFailMessage(message);
        }));
}

// Adds the id if it is absent and removes it if present. Toggling the rows of a, b and then a
// again leaves only b in selectArray.
void QHStrengthChooseViewController::toggle(int64_t row) {
    if (row < 0 || size_t(row) >= dataArray.size()) return;
    const Json& record = dataArray[size_t(row)];
    // A strength already in the agent's list is not offered again.
    if (alreadyAdded(record)) return;
    const std::string id = strValue(record, "c_odds_id", "");
    // A record without an id cannot be ticked, as there would be nothing to send for it.
    if (id.empty()) return;
    auto found = std::find(selectArray.begin(), selectArray.end(), id);
    if (found == selectArray.end()) selectArray.push_back(id);
    else selectArray.erase(found);
    table->reloadData();
}

int64_t QHStrengthChooseViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHStrengthChooseViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHStrengthChooseCell>(tableView.dequeueReusableCell("QHStrengthChooseCell"));
    if (!cell) cell = std::make_shared<QHStrengthChooseCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    const std::string id = strValue(cell->dict, "c_odds_id", "");
    // The check for an empty id keeps a record without one from ever showing a tick.
    cell->updateData(!id.empty() && std::find(selectArray.begin(), selectArray.end(), id) != selectArray.end());
    // A reused cell still has the target from its earlier row. Without this, one tap would call
    // toggle twice and the second call would undo the first.
    cell->selectBtn->removeAllTargets();
    std::weak_ptr<QHStrengthChooseViewController> weakSelf =
        std::static_pointer_cast<QHStrengthChooseViewController>(shared_from_this());
    // The cell owns the button and the button owns the closure, so a strong pointer to the cell
    // would form a cycle and never be freed.
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    cell->selectBtn->addTarget([weakSelf, weakCell](ui::Control&) {
        auto self = weakSelf.lock();
        auto tapped = weakCell.lock();
        if (!self || !tapped) return;
        // The row is looked up at the time of the tap instead of being captured, so it matches
        // where the cell stands then.
        if (auto path = self->table->indexPathForCell(*tapped)) self->toggle(path->row);
    }, ui::TouchUpInside);
    return cell;
}

double QHStrengthChooseViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHStrengthChooseCell::cellForHeight(micrositeRecordAt(dataArray, indexPath));
}

void QHStrengthChooseViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, false);
    toggle(indexPath.row);
}

void QHStrengthChooseViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto navigation = navigationController();
    // With nothing ticked there is nothing to add: the screen closes without a request and without
    // telling the delegate.
    if (selectArray.empty()) {
        if (navigation) navigation->popViewController(true);
        return;
    }
    // Ignores further presses while a request is under way, so the same ids are not sent twice.
    // Success clears the flag, and the failure handler is given the same member.
    if (sending_) return;
    sending_ = true;
    std::string ids;
    // Joins the ids with commas and no leading one: 3 and 8 become "3,8".
    for (const auto& id : selectArray) ids += (ids.empty() ? "" : ",") + id;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("公司优势添加中..."), view());
    Json parameters = dictionary;
    parameters["action"] = "addmylist";
    parameters["c_odds_ids"] = ids;
    std::weak_ptr<QHStrengthChooseViewController> weakSelf =
        std::static_pointer_cast<QHStrengthChooseViewController>(shared_from_this());
    (void)HTTPManager::companyodds(
        parameters,
        [weakSelf](bool, const api::Message&, const Json&) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->sending_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The delegate is told before the screen is popped. It is held weakly, so it may
            // already be gone, and then only the pop happens.
            if (auto target = self->delegate.lock()) target->strengthChooseSuccess();
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHStrengthChooseViewController::sending_));
}
