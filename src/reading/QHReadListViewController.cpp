/*
 * Fetches one of three article lists for the paging code it inherits, with from choosing the
 * title, the request and whether the favourite mirror is updated. from has to be set before
 * viewDidLoad, which prepares the parameters reused for each page and then starts the first load.
 */
#include "reading/QHReadListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"

void QHReadListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "from") from = json_convert::toInt64(value).value_or(0);
}

void QHReadListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    static const char* const titles[] = {"浏览历史", "我的收藏", "我的分享"};
    // The range check keeps an unknown value from indexing past the three titles.
    if (from >= 0 && from <= 2) setTitleString(titles[from]);
    dictionary_ = currentUser()->mustParameters();
    dictionary_["a_less"] = QHReadV5Factory::readModel();

    const auto screen = ui::Screen::size();
    buildOlderTable({0, 64, screen.width, screen.height - 64});
    loadNewTableData();
}

void QHReadListViewController::requestPage(int64_t page) {
    if (from < 0 || from > 2) {
        pageNotSent();
        return;
    }
    dictionary_["page"] = page;
    // Remembers which load this request belongs to. If a new load starts before the answer comes,
    // the answer is dropped instead of being mixed into the newer list.
    const auto load = list().generation();
    api::CompletionBlock answered = guarded([this, load](bool, const api::Message&, const Json& data) {
        if (!list().isCurrent(load)) return;
        pageArrived(load, data);
        if (from != 1) return;
        auto mirror = reading::FavouriteMirror::current();
        // Runs after pageArrived so that the new records are included. It goes through the whole
        // list, so ids from earlier pages are added again.
        for (const auto& record : list().records()) mirror.add(longValue(record, "a_id"));
        mirror.save();
    });
    switch (from) {
    case 0: track(HTTPManager::weiyuedu_history(dictionary_, answered, pageFailedBlock())); break;
    case 1:
        track(HTTPManager::MyMrfavq(
            dictionary_,
            [answered](bool accepted, const api::Message& message, const Json& data, int64_t) { answered(accepted, message, data); },
            pageFailedBlock()));
        break;
    default: track(HTTPManager::weiyuedu_share(dictionary_, answered, pageFailedBlock())); break;
    }
}

void QHReadListViewController::shareItem() {
    auto alert = std::make_shared<ui::AlertView>("提示", "分享", std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
    alert->show();
}

void QHReadListViewController::openArticle(const Json& record) {
    reading::pushArticleReader(*this, reading::articlePageAddress(strValue(record, "a_id", "")), longValue(record, "a_id"),
                               Json());
}
