/*
 * Shows a list of lessons in a panel with a title strip and a close button. The rows come from
 * dataArray, which updateData replaces, either with lessons handed in or with the answer to
 * loadTabelData. A chosen row goes to the delegate and the panel then slides away, while a
 * favourite changed on a row is written back to dataArray. Handlers hold the panel weakly and do
 * nothing once it is gone.
 */
#include "media/QHListenListView.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/ListHelpers.h"
#include "media/MediaCommon.h"
#include "media/QHListenListCell.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// Creation takes two steps because build calls shared_from_this, which needs a shared_ptr that
// already owns the panel. A panel constructed directly has no table, and updateData would fail on
// it.
std::shared_ptr<QHListenListView> QHListenListView::make(const ui::Rect& frame) {
    auto panel = std::make_shared<QHListenListView>(frame);
    panel->build();
    return panel;
}

void QHListenListView::build() {
    const auto frame = this->frame();
    setBackgroundColor(ui::Color::white());
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, 100, 30});
    titleLabel->setText("播放列表");
    titleLabel->setTextColor(UIColor::black35());
    titleLabel->setFont(UIFont::regular(13));
    addSubview(titleLabel);

    // The panel owns the button and the table; a strong pointer in their handlers would keep the
    // panel alive through itself.
    std::weak_ptr<QHListenListView> weak = std::static_pointer_cast<QHListenListView>(shared_from_this());
    cancelBtn = std::make_shared<ui::Button>(ui::Rect{frame.width - 60, 0, 60, 30});
    cancelBtn->setBackgroundColor(ui::Color::clear());
    cancelBtn->setTitle("关闭");
    cancelBtn->setTitleColor(UIColor::black35());
    cancelBtn->titleLabel()->setFont(UIFont::regular(13));
    cancelBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->cancelBtnClick();
    }, ui::TouchUpInside);
    addSubview(cancelBtn);

    // Taken once here and sent unchanged by loadTabelData.
    dictionary = mustParameters();
    // The table starts under the title strip of 30: a panel 300 high leaves it 270.
    table = std::make_shared<ui::TableView>(ui::Rect{0, 30, frame.width, frame.height - 30}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    addSubview(table);

    // A reload lays the rows out again, and that is when each reads whether its lesson is playing.
    voiceObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        media::kVoiceStartNotification, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->table->reloadData();
        });
}

void QHListenListView::updateData(const Json& lessons) {
    // Anything but an array empties the list. An object must not get through, as numberOfRows
    // takes size(), which would count its keys as rows.
    dataArray = lessons.is_array() ? lessons : Json::array();
    table->reloadData();
}

// Covers the panel with the loading sign until either answer hides it. A failure shows the message
// and leaves the rows as they were.
void QHListenListView::loadTabelData() {
    HdMsgBox::sharedInstance()->showHUDLoading(shared_from_this());
    std::weak_ptr<QHListenListView> weak = std::static_pointer_cast<QHListenListView>(shared_from_this());
    (void)HTTPManager::listenDaily_itemlist(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self);
            self->updateData(data);
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self);
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self);
        });
}

// Only moves the frame down to the screen height, for example to y = 667 on a screen 667 high. The
// panel stays in its parent view with its rows, so an owner can slide it up again.
void QHListenListView::cancelBtnClick() {
    std::weak_ptr<QHListenListView> weak = std::static_pointer_cast<QHListenListView>(shared_from_this());
    const double bottom = ui::Screen::size().height;
    ui::animate(0.35, [weak, bottom] {
        auto self = weak.lock();
        if (!self) return;
        auto frame = self->frame();
        frame.y = bottom;
        self->setFrame(frame);
    });
}

int64_t QHListenListView::numberOfRows(ui::TableView&, int64_t) { return static_cast<int64_t>(dataArray.size()); }

ui::TableViewCellPtr QHListenListView::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHListenListNoTimeCell>(
        tableView.dequeueReusableCell(QHListenListNoTimeCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHListenListNoTimeCell>();
    cell->setDict(objectAtIndexSafe(dataArray, static_cast<uint64_t>(indexPath.row)));
    std::weak_ptr<QHListenListView> weak = std::static_pointer_cast<QHListenListView>(shared_from_this());
    // Looks the lesson up by ld_id and not by row, since the rows may have been replaced since
    // this cell was filled, and updates every entry with that id. Without this a reused row would
    // show the old favourite state.
    cell->onRecordChanged = [weak](const Json& record) {
        auto self = weak.lock();
        if (!self) return;
        for (auto& lesson : self->dataArray)
            if (lesson.is_object() && longValue(lesson, "ld_id") == longValue(record, "ld_id"))
                lesson["is_collected"] = record["is_collected"];
    };
    // Must follow setDict, as the layout reads dict.
    cell->updateData();
    return cell;
}

double QHListenListView::heightForRow(ui::TableView&, const ui::IndexPath&) { return QHListenListNoTimeCell::cellForHeight(); }

void QHListenListView::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // A copy, so the lesson stays valid even if the delegate replaces the rows through updateData
    // during the call.
    const Json lesson = objectAtIndexSafe(dataArray, static_cast<uint64_t>(indexPath.row));
    auto owner = delegate.lock();
    // Without a delegate the choice has no effect and the panel stays open.
    if (!owner) return;
    owner->didSelectedItemWith(lesson);
    cancelBtnClick();
}
