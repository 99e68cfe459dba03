#include "reading/QHReadMoreInfoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"
#include "reading/QHImgVideoCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHReadMoreInfoViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "isImgType") isImgType = value.is_boolean() ? value.get<bool>() : json_convert::toInt64(value).value_or(0) != 0;
    else if (key == "titleStr") titleStr = json_convert::toText(value).value_or("");
    else if (key == "receiveDict") receiveDict = value;
}

void QHReadMoreInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(titleStr);
    setNavigationBarRightButtonTitle("排序");
    dictionary_ = currentUser()->mustParameters();

    const auto screen = ui::Screen::size();
    makeSeparatedTable({0, 64, screen.width, screen.height - 64});
    attachList();
    loadNewReadData();
}

void QHReadMoreInfoViewController::loadNewReadData() { list_.refresh(); }

void QHReadMoreInfoViewController::loadMoreReadData() { list_.loadMore(); }

void QHReadMoreInfoViewController::loadListPage(int64_t page) {
    dictionary_["page"] = page;
    dictionary_["order"] = order_;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHReadMoreInfoViewController> weak =
        std::static_pointer_cast<QHReadMoreInfoViewController>(shared_from_this());
    const auto load = list_.generation();
    auto done = [weak, page, load](bool, const api::Message&, const Json& data) {
        auto self = weak.lock();
        if (!self || !self->list_.isCurrent(load)) return;
        HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        // An answer that is not a list keeps what is shown.
        if (!data.is_null() && !data.is_array()) {
            self->list_.fail(load);
            return;
        }
        self->list_.finish(load, data);
        self->table_->reloadData();
        if (!self->isImgType && page == 1) Unity::writeFileWithObject(self->list_.records(), "videoList");
    };
    auto fail = [weak, load](bool shown, const api::Message& message) {
        if (auto self = weak.lock()) reading::pageLoadFailed(*self, self->list_, load, shown, message);
    };
    if (isImgType) {
        dictionary_["ca_id"] = longValue(receiveDict, "ca_id");
        (void)HTTPManager::v6_read_columns(dictionary_, done, fail);
    } else {
        (void)HTTPManager::v6_video_info(dictionary_, done, fail);
    }
}

void QHReadMoreInfoViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto self = std::static_pointer_cast<QHReadMoreInfoViewController>(shared_from_this());
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(self),
                                                   "取消", std::nullopt,
                                                   std::vector<std::string>{"时间排序", "浏览量排序"});
    sheet->showInView(view());
}

void QHReadMoreInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    order_ = index == sheet.firstOtherButtonIndex() ? 1 : 2;
    loadNewReadData();
}

ui::TableViewCellPtr QHReadMoreInfoViewController::recordRow(ui::TableView& tableView, const Json& record) {
    return QHImgVideoCell::rowFor(tableView, record, isImgType ? 0 : 1);
}

double QHReadMoreInfoViewController::recordRowHeight(const Json&) const { return QHImgVideoCell::cellForHeight(); }

void QHReadMoreInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (records.empty() || size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
    Unity::markArticleReaded(intValue(record, "a_id"));
    (void)tableView.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
}
