/*
 * Shows the stored messages of one category and writes reads and deletions back to the message
 * store. The list works on dataArray, a filtered copy of the file's records, while messageList
 * holds the whole store as last read or written. Marking and deleting change dataArray first and
 * then go through rewriteStore, which applies the same change to the file's current list and falls
 * back to a fresh read if the write fails. Row heights are computed apart from the cells, so the
 * layout in updateData and the sums in cellForHeight have to change together.
 */
#include "profile/QHMyMessageViewController.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "profile/MessageStore.h"
#include "team/QHMyTeamTaskController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// One delegate method answers both alerts, and the tag tells it which question was asked.
constexpr int64_t kClearAlertTag = 100;
constexpr int64_t kDeleteAlertTag = 101;


// Used for the label's frame and for the row's height, so the two agree. The width leaves 15
// points on each side (345 on a 375-point screen), and the font and line spacing must stay the
// same as those updateData gives the text.
double bodyHeight(const std::string& text) {
    render::TextOptions options;
    options.maxWidth = ui::Screen::size().width - 30;
    options.numberOfLines = 0;
    options.lineSpacing = 8;
    return render::measureText(text, UIFont::regular(13), options).height;
}

}  // namespace

// ---- The row.

QHMyMessageCell::QHMyMessageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// Builds the parts once and sets what stays the same for all records; updateData gives the frames
// that depend on the content. The delete button gets no action here: the list adds it when it
// creates a cell.
std::shared_ptr<QHMyMessageCell> QHMyMessageCell::make() {
    auto cell = std::make_shared<QHMyMessageCell>();
    const double w = ui::Screen::size().width;
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->bgView = std::make_shared<ui::View>(ui::Rect{0, 0, w, 77});
    cell->bgView->setBackgroundColor(ui::Color::white());
    cell->contentView()->addSubview(cell->bgView);
    cell->titleLabel = std::make_shared<ui::Label>(ui::Rect{15, 15, w - 100, 16});
    cell->titleLabel->setFont(UIFont::regular(15));
    cell->contentView()->addSubview(cell->titleLabel);
    cell->readLabel = std::make_shared<ui::Label>();
    cell->readLabel->setText("点击跳转");
    cell->readLabel->setFont(UIFont::regular(10));
    cell->readLabel->setTextColor(UIColor::brandBlue());
    cell->readLabel->setTextAlignment(ui::TextAlignment::Center);
    cell->readLabel->setBorderWidth(0.5);
    cell->readLabel->setBorderColor(UIColor::brandBlue());
    cell->readLabel->setCornerRadius(3);
    cell->contentView()->addSubview(cell->readLabel);
    cell->contentLabel = std::make_shared<ui::Label>();
    cell->contentLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->contentLabel);
    cell->line = std::make_shared<ui::View>();
    cell->line->setBackgroundColor(UIColor::grayf6());
    cell->contentView()->addSubview(cell->line);
    cell->timeLabel = std::make_shared<ui::Label>();
    cell->timeLabel->setFont(UIFont::regular(12));
    cell->timeLabel->setTextColor(UIColor::black95());
    cell->contentView()->addSubview(cell->timeLabel);
    cell->deleteImageView = std::make_shared<ui::ImageView>(render::Image::named("home_msg_delete"));
    cell->contentView()->addSubview(cell->deleteImageView);
    // Added after the icon so that it lies on top of it: the 70 by 35 button takes the taps for
    // the 20 by 20 image.
    cell->deleteBtn = std::make_shared<ui::Button>();
    cell->contentView()->addSubview(cell->deleteBtn);
    return cell;
}

// Lays the row out from top to bottom, each part starting from the end of the one before. Cells
// are reused, so everything that depends on the record is set on each call, including what has to
// be hidden or cleared.
void QHMyMessageCell::updateData(const Json& record) {
    const double w = ui::Screen::size().width;
    titleLabel->setText(strValue(record, "title", ""));
    titleLabel->setTextColor(longValue(record, "isRead") != 0 ? UIColor::black95() : UIColor::black35());
    auto titleFrame = titleLabel->frame();
    // The title takes its natural width up to a limit that leaves room for the tag: at width 375
    // it is at most 275 wide and ends at 290, so the tag starts no further right than 302.
    titleFrame.width = std::min(w - 100, titleLabel->sizeThatFits({0, 0}).width);
    titleLabel->setFrame(titleFrame);

    const auto tagSize = readLabel->sizeThatFits({0, 0});
    // The tag is 10 wider and 6 taller than its text and is centred on the title. With text 12
    // high and a title 16 high the offset is (16 - 12 - 6) / 2 = -1, so the tag runs from 14 to 32
    // around the title's middle at 23.
    readLabel->setFrame({titleFrame.maxX() + 12, titleFrame.y + (titleFrame.height - tagSize.height - 6) / 2,
                         tagSize.width + 10, tagSize.height + 6});
    readLabel->setHidden(longValue(record, "isCanClick") == 0);

    double bottom = titleFrame.maxY();
    const std::string content = strValue(record, "content", "");
    if (notEmpty(content)) {
        ui::AttributedString text(content);
        text.addAttributes(ui::TextAttributes{.font = UIFont::regular(13), .foregroundColor = UIColor::black95(), .lineSpacing = 8},
                           ui::TextRange{0, text.length()});
        contentLabel->setAttributedText(text);
        contentLabel->setFrame({15, bottom + 10, w - 30, bodyHeight(content)});
        contentLabel->setHidden(false);
        bottom = contentLabel->frame().maxY();
    } else {
        // A reused cell may still hold the body of another message. With no body, bottom stays at
        // the title's end and the line moves up.
        contentLabel->setAttributedText(std::nullopt);
        contentLabel->setHidden(true);
    }
    line->setFrame({0, bottom + 10, w, 1});
    const double timeY = line->frame().maxY();
    timeLabel->setText(strValue(record, "date", ""));
    timeLabel->setFrame({15, timeY, 200, 35});
    deleteImageView->setFrame({w - 15 - 20, timeY + 7.5, 20, 20});
    deleteBtn->setFrame({w - 70, timeY, 70, 35});
    // Without a body the title ends at 31, the line lies at 41 and the date row at 42, so the
    // white background ends at 77. A body of height h moves that to 87 + h.
    bgView->setFrame({0, 0, w, timeY + 35});
}

// The background's height from updateData plus a 10-point gap to the next row: 77 + 10 without a
// body, 87 + h + 10 with one. The test for an empty body must stay the same in both methods.
double QHMyMessageCell::cellForHeight(const Json& record) {
    const std::string content = strValue(record, "content", "");
    if (!notEmpty(content)) return 87;
    return 97 + bodyHeight(content);
}

// ---- The list.

std::string QHMyMessageViewController::titleForCategory(int64_t category) {
    // A category outside 1 to 5, including the 0 that stands when none was set, gets the default
    // title.
    switch (category) {
    case 1: return "系统消息";
    case 2: return "活动消息";
    case 3: return "聊天消息";
    case 4: return "反馈建议回执";
    case 5: return "任务消息";
    default: return "团队消息";
    }
}

void QHMyMessageViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that cannot be converted becomes 0, and other keys are ignored. It has to arrive
    // before viewDidLoad, which takes the title and the first list from it.
    if (key == "category") category = json_convert::toInt64(value).value_or(0);
}

void QHMyMessageViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(titleForCategory(category));
    setNavigationBarRightButtonTitle("清空");
    // The path comes first, because getMessageListByCategory reads the file it names.
    filePath = profile::messageStorePath();
    dataArray = getMessageListByCategory();

    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    // Messages are measured as they come on screen: a store holds many, and a mark reloads.
    table->setEstimatedRowHeight(120);
    auto self = std::static_pointer_cast<QHMyMessageViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    // The block holds the page weakly, so the registration alone does not keep a closed page
    // alive.
    std::weak_ptr<QHMyMessageViewController> weak = self;
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_updatePushMessage", [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->updateDataList();
        }));
}

// Keeps the stored order. The records are copies, so later changes to dataArray reach neither
// messageList nor the file by themselves.
Json QHMyMessageViewController::getMessageListByCategory() {
    messageList = profile::readMessageStore(filePath);
    Json records = Json::array();
    for (const auto& record : messageList)
        if (record.is_object() && longValue(record, "category") == category) records.push_back(record);
    return records;
}

void QHMyMessageViewController::updateDataList() {
    dataArray = getMessageListByCategory();
    table->reloadData();
}

void QHMyMessageViewController::rewriteStore(const std::function<void(Json& stored)>& change) {
    // Another writer may have stored a message since this list was read: work on the file's
    // own list so nothing it holds is lost.
    Json stored;
    // On success only messageList is replaced; bringing dataArray into line is the caller's part.
    // On failure the list is read again from the file, which undoes a change the caller has
    // already made to dataArray.
    if (profile::rewriteMessageStore(filePath, change, stored)) {
        messageList = std::move(stored);
        return;
    }
    dataArray = getMessageListByCategory();
    table->reloadData();
    HdMsgBox::sharedInstance()->showHUDTextOnly("操作失败", 2, view());
}

void QHMyMessageViewController::isReadStatusChangeAtIndexPath(const ui::IndexPath& path) {
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return;
    // A message read already is stored read: the store is not written again for it.
    if (longValue(dataArray[path.row], "isRead") == 1) return;
    // Copied before isRead is set below, so the stored message is looked up by the record as it
    // stood in the list.
    const Json record = dataArray[path.row];
    // Changed before the store is written: if the write fails, rewriteStore reads the list again
    // and this mark goes with it.
    dataArray[path.row]["isRead"] = 1;
    rewriteStore([&](Json& stored) {
        for (auto& item : stored) {
            if (!profile::sameMessage(item, record)) continue;
            item["isRead"] = 1;
            // Only the first match is marked, unlike a deletion, which takes every equal copy.
            break;
        }
    });
    table->reloadData();
}

// Finds the row from the control's cell at the moment of the tap. Cells are reused and rows move,
// so a row number remembered when the button was set up could be out of date.
std::optional<ui::IndexPath> QHMyMessageViewController::rowOf(ui::Control& sender) {
    auto cell = findTableViewCell(sender.shared_from_this());
    if (!cell) return std::nullopt;
    return table->indexPathForCell(*cell);
}

void QHMyMessageViewController::deleteBtnClick(ui::Control& sender) {
    const auto path = rowOf(sender);
    if (!path || path->row < 0 || size_t(path->row) >= dataArray.size()) return;
    askedDelete = dataArray[size_t(path->row)];
    auto self = std::static_pointer_cast<QHMyMessageViewController>(shared_from_this());
    auto alert = std::make_shared<ui::AlertView>("", "确定删除此条信息?", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                                                 std::vector<std::string>{"删除"});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void QHMyMessageViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto self = std::static_pointer_cast<QHMyMessageViewController>(shared_from_this());
    auto alert = std::make_shared<ui::AlertView>("提示", "确定要清空列表?", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                                                 std::vector<std::string>{"确定"});
    alert->setTag(kClearAlertTag);
    alert->show();
}

void QHMyMessageViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t buttonIndex) {
    if (buttonIndex == alert.cancelButtonIndex()) return;
    if (alert.tag() == kDeleteAlertTag) {
        if (!askedDelete) return;
        // Takes the record and clears the question in one step, so a second answer finds nothing
        // to delete.
        const Json record = *std::exchange(askedDelete, std::nullopt);
        // Records carry no id: every copy equal to the deleted one goes with it.
        auto remove = [&](Json& list) {
            Json kept = Json::array();
            for (auto& item : list)
                if (!profile::sameMessage(item, record)) kept.push_back(std::move(item));
            list = std::move(kept);
        };
        // The row goes at once and the file follows; after a failed write rewriteStore brings the
        // row back from the file.
        remove(dataArray);
        table->reloadData();
        rewriteStore(remove);
    } else if (alert.tag() == kClearAlertTag) {
        // Clearing removes what this list held, not everything in the category. With five messages
        // stored and three of them listed here, the other two stay, whether they belong to another
        // category or arrived after the list was read.
        const Json shown = dataArray;
        rewriteStore([&](Json& stored) {
            Json kept = Json::array();
            for (auto& item : stored) {
                bool listed = false;
                for (const auto& record : shown) listed = listed || profile::sameMessage(item, record);
                if (!listed) kept.push_back(std::move(item));
            }
            stored = std::move(kept);
        });
        dataArray = Json::array();
        table->reloadData();
    }
}

void QHMyMessageViewController::stretchBtnClick(ui::Control& sender) {
    auto path = rowOf(sender);
    if (!path || path->row < 0 || size_t(path->row) >= dataArray.size()) return;
    Json& record = dataArray[path->row];
    // A missing or zero value becomes 1 and 1 becomes 0. The flag lives only in dataArray and is
    // not written to the store, so the next read of the file drops it.
    record["stretchStatic"] = longValue(record, "stretchStatic") == 1 ? 0 : 1;
    (void)table->reloadRows({*path}, ui::TableViewRowAnimation::Automatic);
}

// The date is left out only when date and time both equal those of the row above: two rows of the
// same day at 09:30 and 09:31 both show it. The first row always shows it, and a row out of range
// counts as showing it.
bool QHMyMessageViewController::displayDateAt(int64_t row) const {
    if (row <= 0 || size_t(row) >= dataArray.size()) return true;
    const auto& above = dataArray[row - 1];
    const auto& record = dataArray[row];
    return !(strValue(record, "date") == strValue(above, "date") && strValue(record, "time") == strValue(above, "time"));
}

int64_t QHMyMessageViewController::numberOfRows(ui::TableView&, int64_t) {
    // An empty list still has one row, for the no-data cell, which is why the tap handlers check
    // the row against dataArray.
    return dataArray.empty() ? 1 : int64_t(dataArray.size());
}

ui::TableViewCellPtr QHMyMessageViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        return cell;
    }
    const Json& record = dataArray[path.row];
    std::weak_ptr<QHMyMessageViewController> weak = std::static_pointer_cast<QHMyMessageViewController>(shared_from_this());
    if (category == 5) {
        auto cell = std::dynamic_pointer_cast<QHMyTeamTaskRedPointCell>(
            tableView.dequeueReusableCell(QHMyTeamTaskRedPointCell::kReuseIdentifier));
        if (!cell) {
            cell = QHMyTeamTaskRedPointCell::make();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            // Added only to a newly made cell. Adding it on every reuse would pile up actions, and
            // two toggles for one tap would cancel each other out.
            cell->stretchBtn->addTarget(
                [weak](ui::Control& sender) {
                    if (auto self = weak.lock()) self->stretchBtnClick(sender);
                },
                ui::TouchUpInside);
        }
        // heightForRow asks displayDateAt the same question, so a row that shows its date also
        // gets the height for it.
        cell->updateData(record, displayDateAt(path.row));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHMyMessageCell>(tableView.dequeueReusableCell(QHMyMessageCell::kReuseIdentifier));
    if (!cell) {
        cell = QHMyMessageCell::make();
        cell->deleteBtn->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->deleteBtnClick(sender);
            },
            ui::TouchUpInside);
    }
    cell->updateData(record);
    return cell;
}

double QHMyMessageViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    // The branches follow those in cellForRow: the no-data cell is sized from the table's frame,
    // category 5 uses the task row's height and the rest use the message row's.
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return 0;
    if (category == 5) return QHMyTeamTaskCell::cellForHeight(dataArray[path.row], displayDateAt(path.row));
    return QHMyMessageCell::cellForHeight(dataArray[path.row]);
}

void QHMyMessageViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    if (dataArray.empty() || path.row < 0 || size_t(path.row) >= dataArray.size()) return;
    // A copy, not a reference: marking the message can replace dataArray when the write fails, and
    // the record to open must outlast that.
    const Json record = dataArray[path.row];
    isReadStatusChangeAtIndexPath(path);
    openMessage(record);
}
