/*
 * Drives a table from the JSON array a subclass returns from rows(), showing each entry's name and
 * handing both halves of a tapped entry to didChoose(). The array is not kept here: the callbacks
 * that need it call rows() again and check its type and bounds themselves. pushStep() and
 * returnToOpener() let subclasses move along the navigation stack, and both do nothing without a
 * navigation controller.
 */
#include "foundation/RegionList.h"

#include <nlohmann/json.hpp>

#include "platform/core/Bundle.h"
#include "platform/core/Plist.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace {
constexpr const char* kCellIdentifier = "UITableViewCell";
constexpr double kBarHeight = 64;
}  // namespace

// Only the first colon splits: "A:1:2" gives "A" and "1:2", while a text without a colon becomes a
// name with an empty id.
std::pair<std::string, std::string> RegionListViewController::splitEntry(const Json& entry) {
    if (!entry.is_string()) return {};
    const auto& text = entry.get_ref<const std::string&>();
    const auto colon = text.find(':');
    if (colon == std::string::npos) return {text, ""};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

Json RegionListViewController::readRegionList(const std::string& name) {
    const auto path = core::Bundle::resourcePath("region/" + name + ".plist");
    if (path.empty()) return nullptr;
    auto list = core::readPlist(path);
    return list.ok() ? list.value() : Json(nullptr);
}

void RegionListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto bounds = view()->bounds();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, bounds.width, bounds.height - kBarHeight},
                                            ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    // An empty footer keeps a plain table from drawing separators for the blank space under the
    // last entry.
    if (hidesEmptySeparators()) table->setTableFooterView(std::make_shared<ui::View>());
    // shared_from_this() gives a base-class pointer, so it is cast to this class before it can be
    // turned into the two table interfaces.
    auto self = std::dynamic_pointer_cast<RegionListViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

int64_t RegionListViewController::numberOfRows(ui::TableView&, int64_t) {
    const Json list = rows();
    return list.is_array() ? static_cast<int64_t>(list.size()) : 0;
}

ui::TableViewCellPtr RegionListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    const Json list = rows();
    const size_t row = static_cast<size_t>(indexPath.row);
    // The text is set in either case, empty when the row has no entry, because a reused cell still
    // carries its former text.
    cell->textLabel()->setText(list.is_array() && row < list.size() ? splitEntry(list[row]).first : "");
    return cell;
}

double RegionListViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

void RegionListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json list = rows();
    const size_t row = static_cast<size_t>(indexPath.row);
    // The list is read afresh and may have become shorter since the row was drawn; then the tap
    // only clears the highlight.
    if (!list.is_array() || row >= list.size()) return;
    auto [name, id] = splitEntry(list[row]);
    didChoose(name, id);
}

void RegionListViewController::pushStep(const ui::ViewControllerPtr& step) {
    auto navigation = navigationController();
    if (!navigation) return;
    step->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(step, true);
}

void RegionListViewController::returnToOpener() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    for (size_t i = 0; i < stack.size(); ++i) {
        // Searches from the bottom: in a stack of form, province, city and area screens the first
        // match is i = 1, so popping to stack[0] leaves all three region screens at once.
        if (!std::dynamic_pointer_cast<RegionListViewController>(stack[i])) continue;
        // The picker is the bottom of its stack: nothing below it to go back to.
        if (i > 0) navigation->popToViewController(stack[i - 1], true);
        return;
    }
}
