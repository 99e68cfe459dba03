/*
 * Lists a customer's insurance policies, one table section for each, and leads to the forms that
 * add, edit or set a reminder for them. The viewDidLoad method copies the policies out of userDict
 * into dataArray, and the table callbacks read that copy from then on. Fold changes from the photo
 * row and notifications from the form update dataArray and then reload the table. With no policies
 * the table shows a single placeholder row, so the callbacks test for an empty array before they
 * index it.
 */
#include "customers/QHPolicyListViewController.h"

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "customers/RecordPhotos.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {
// A function instead of a constant, so the colour is made when a cell needs it and not during
// static initialisation.
const auto kTextGrey = [] { return UIColor::colorWithRedi(43, 43, 43); };
}  // namespace

// Needs a shared pointer that already owns the controller, so it cannot be used in a constructor.
std::shared_ptr<QHPolicyListViewController> QHPolicyListViewController::self() {
    return std::static_pointer_cast<QHPolicyListViewController>(shared_from_this());
}

void QHPolicyListViewController::setScreenValue(const std::string& key, const Json& value) {
    // Has to arrive before viewDidLoad, which reads the policy list from it once. A value that is
    // not an object is ignored and the earlier customer stays.
    if (key == "userDict" && value.is_object()) userDict = value;
}

std::string QHPolicyListViewController::daysText(const Json& policy) {
    // The leading spaces set the text off from the icon that cellForRow puts before it.
    return "  还有" + customers::text(policy, "day") + "天保单日";
}

bool QHPolicyListViewController::hasPhotos(const Json& policy) { return !customers::photoEntries(policy).empty(); }

void QHPolicyListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("保单列表");
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("添加");
    const auto screen = ui::Screen::size();
    dataArray = Json::array();
    for (const auto& policy : arrayValue(userDict, "baodan_list")) {
        // An entry that is not an object becomes an empty one, because setting a key on a string
        // or number would throw.
        Json copy = policy.is_object() ? policy : Json::object();
        // Each photo row starts folded, whatever flag the record brought along.
        copy["isOff"] = true;
        dataArray.push_back(std::move(copy));
    }
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);

    std::weak_ptr<QHPolicyListViewController> weak = self();
    // Registered after the table exists, since refreshData reloads it. The closure holds the list
    // weakly, so the registration does not keep the screen alive.
    observer_ = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_Policy_AddSuccess", [weak](const core::Notification& note) {
            if (auto list = weak.lock()) list->refreshData(note.object);
        });
}

// --- The table

int64_t QHPolicyListViewController::numberOfSections(ui::TableView&) {
    // The one section for an empty list holds the placeholder and has no policy behind it.
    return dataArray.empty() ? 1 : int64_t(dataArray.size());
}

int64_t QHPolicyListViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (dataArray.empty()) return 1;
    if (section < 0 || size_t(section) >= dataArray.size()) return 0;
    // The fourth row exists only for a policy with photos, so row 3 in the methods below can count
    // on them.
    return hasPhotos(dataArray[size_t(section)]) ? 4 : 3;
}

double QHPolicyListViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    switch (indexPath.row) {
        case 0: return 40;
        case 1: return 35;
        case 2: return 70;
        // Read from the stored record, so a new fold flag must be in dataArray before the section
        // is reloaded.
        default: return QHNineImgCell::cellForHeight(dataArray[size_t(indexPath.section)]);
    }
}

ui::TableViewCellPtr QHPolicyListViewController::emptyCell(ui::TableView& tableView) {
    const double width = ui::Screen::size().width;
    auto cell = std::make_shared<QHNoDataCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateDataWith(tableView.frame());
    cell->hideFeedbackLink();
    ui::AttributedString text("       添加客户保单\n让您的续保提醒更贴心", ui::TextAttributes{.lineSpacing = 5});
    cell->txtLabel->setNumberOfLines(0);
    cell->txtLabel->setAttributedText(text);
    // The text is measured before it is placed, as both its centring and the button's position
    // below it depend on the size.
    const auto size = cell->txtLabel->sizeThatFits({width, 1000});
    // The text starts under the picture, or at 100 when the cell has none.
    const double top = cell->imgView ? cell->imgView->frame().maxY() : 100;
    cell->txtLabel->setFrame({(width - size.width) / 2, top, size.width, size.height});
    auto add = std::make_shared<ui::Button>(ui::Rect{(width - 200) / 2, cell->txtLabel->frame().maxY() + 50, 200, 40});
    add->setBackgroundColor(UIColor::brandBlue());
    add->setCornerRadius(9);
    add->setTitle("新增保单");
    add->setTitleColor(ui::Color::white());
    add->titleLabel()->setFont(UIFont::regular(15));
    // The controller's view holds the table, the cell and this button, so a strong pointer in the
    // closure would form a cycle.
    std::weak_ptr<QHPolicyListViewController> weak = self();
    add->addTarget([weak](ui::Control&) { if (auto list = weak.lock()) list->addPolicy(); }, ui::TouchUpInside);
    cell->contentView()->addSubview(add);
    return cell;
}

ui::TableViewCellPtr QHPolicyListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) return emptyCell(tableView);
    const double width = ui::Screen::size().width;
    const Json& policy = dataArray[size_t(indexPath.section)];
    auto grey203 = UIColor::colorWithRedi(203, 203, 203);
    if (indexPath.row == 3) {
        // Only the photo row is reused, since it can be refilled completely from a new record.
        auto cell = std::dynamic_pointer_cast<QHNineImgCell>(tableView.dequeueReusableCell(QHNineImgCell::kReuseIdentifier));
        if (!cell) cell = QHNineImgCell::make();
        // The record and delegate come first, because updateDataWithCanDelete lays the row out
        // from dict.
        cell->dict = policy;
        cell->delegate = std::static_pointer_cast<QHNineImgCellDelegate>(self());
        cell->moreBtn->setHidden(false);
        cell->updateDataWithCanDelete(false);
        return cell;
    }
    // Made anew each time, so the label and lines added below do not pile up in a reused cell.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "cell" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 45, heightForRow(tableView, indexPath)});
    cell->contentView()->addSubview(label);
    if (indexPath.row == 0) {
        label->setFont(UIFont::regular(18));
        label->setTextColor(UIColor::brandBlue());
        label->setText(customers::text(policy, "name"));
        // The line is 0.5 high at 39.5, which puts it on the lower edge of a row of 40. Row 1 does
        // the same with 34.5 in a height of 35, so these numbers must follow heightForRow.
        auto line = std::make_shared<ui::View>(ui::Rect{15, 39.5, width - 30, 0.5});
        line->setBackgroundColor(grey203);
        cell->contentView()->addSubview(line);
        // A darker line divides a policy from the one above it, so the first section has none.
        if (indexPath.section > 0) {
            auto top = std::make_shared<ui::View>(ui::Rect{0, 0, width, 1});
            top->setBackgroundColor(UIColor::colorWithRedi(153, 153, 153));
            cell->contentView()->addSubview(top);
        }
    } else if (indexPath.row == 1) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        // The icon's part names no colour and so leaves it to the label's orange, while the days
        // text brings its own grey.
        ui::AttributedString text(customers::glyph(0xE666), ui::TextAttributes{.font = UIFont::iconFont(18)});
        text.append(ui::AttributedString(daysText(policy), ui::TextAttributes{.font = UIFont::regular(16),
                                                                             .foregroundColor = kTextGrey()}));
        label->setTextColor(UIColor::orange());
        label->setAttributedText(text);
        auto line = std::make_shared<ui::View>(ui::Rect{15, 34.5, width - 30, 0.5});
        line->setBackgroundColor(grey203);
        cell->contentView()->addSubview(line);
    } else {
        label->setNumberOfLines(0);
        label->setTextColor(kTextGrey());
        label->setFont(UIFont::regular(16));
        label->setAttributedText(ui::AttributedString("生效时间：" + customers::text(policy, "can_time") + "\n缴费方式：年缴",
                                                      ui::TextAttributes{.lineSpacing = 10}));
    }
    return cell;
}

void QHPolicyListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The placeholder row can be tapped too but has no policy to open.
    if (dataArray.empty() || size_t(indexPath.section) >= dataArray.size()) return;
    const Json& policy = dataArray[size_t(indexPath.section)];
    // The days row leads to the reminder screen and needs only the policy's id. The other rows
    // open the form with the whole record under "dict".
    if (indexPath.row == 1) {
        QHHelper::pushScreenNamed("QHSendRemindViewController", navigationController(), {{"id_", longValue(policy, "id")}});
        return;
    }
    QHHelper::pushScreenNamed("QHAddPolicyViewController", navigationController(), {{"userDict", userDict}, {"dict", policy}});
}

void QHPolicyListViewController::navigationBarRightButtonPressed(ui::Control*) {
    // No "dict" is passed here, which sets a new policy apart from the edit opened by
    // didSelectRow.
    QHHelper::pushScreenNamed("QHAddPolicyViewController", navigationController(), {{"userDict", userDict}});
}

// Takes the same path as the bar button. The null sender does no harm, as that handler does not
// use its argument.
void QHPolicyListViewController::addPolicy() { navigationBarRightButtonPressed(nullptr); }

// --- Following the rows and the form

void QHPolicyListViewController::didChangeItemWithState(const Json& record) {
    for (size_t i = 0; i < dataArray.size(); ++i) {
        // Rows are matched by record and not by position, because the cell reports only its
        // record. A record no longer in the list changes nothing.
        if (!customers::sameRecord(dataArray[i], record)) continue;
        // Stored before the reload, so that the height and the cell are both worked out from the
        // new fold flag.
        dataArray[i] = record;
        (void)table->reloadSections({int64_t(i)}, ui::TableViewRowAnimation::Automatic);
        return;
    }
}

void QHPolicyListViewController::didSelectedImageAtIndex(int64_t index, const Json& images) {
    customers::showPhotoBrowser(*this, images, index, false);
}

void QHPolicyListViewController::refreshData(const Json& policy) {
    // The policy comes from the notification's object and carries its own "action": "add" puts it
    // first, "edit" replaces the match and any other text removes it.
    if (!policy.is_object()) return;
    const std::string action = customers::text(policy, "action");
    if (action == "add") {
        // Stored as it came, without the fold flag set in viewDidLoad, so its photo row starts
        // unfolded unless the record says otherwise.
        dataArray.insert(dataArray.begin(), policy);
    } else {
        for (size_t i = 0; i < dataArray.size(); ++i) {
            if (!customers::sameRecord(dataArray[i], policy)) continue;
            if (action == "edit") dataArray[i] = policy;
            else dataArray.erase(dataArray.begin() + int64_t(i));
            // Stops at the first match. After an erase the later entries have moved down by one,
            // so going on would skip one.
            break;
        }
    }
    // Reloads everything, because an insert or erase renumbers the sections and an edit can add or
    // remove the photo row. Going from no policy to one keeps the section count at 1 but raises
    // its rows from 1 to 3 or 4.
    table->reloadData();
}
