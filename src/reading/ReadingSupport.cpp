/*
 * Carries out the steps the reading screens have in common: building addresses, opening pages,
 * ending list loads, fetching hot words and mirroring favourites. The two functions that end a
 * load check its generation before anything else, so a late answer touches neither list nor
 * spinner. FavouriteMirror is a working copy: current() reads it, add and remove change memory
 * only, and nothing is kept until save().
 */
#include "reading/ReadingSupport.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "reading/QHReadWebViewController.h"
#include "web/WebPageSupport.h"

namespace reading {

std::string currentUserId() {
    // A missing user and a user without an id both give "", which callers treat as logged out.
    auto user = currentUser();
    return user && user->userid ? *user->userid : std::string();
}

void logEvent(const std::string& name, const std::string& viewName) {
    services::Analytics::shared().event(name, Json{{"view", viewName}});
}

ui::ViewControllerPtr pushScreen(ui::ViewController& from, const std::string& className, const Json& values) {
    return QHHelper::pushScreenNamed(className, from.navigationController(), values);
}

void pushArticleReader(ui::ViewController& from, const std::string& url, int64_t articleId, const Json& record) {
    auto navigation = from.navigationController();
    if (!navigation) return;
    auto reader = std::make_shared<QHReadWebViewController>();
    reader->url = url;
    reader->id_ = articleId;
    reader->dict = record;
    reader->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(reader, true);
}

std::string articlePageAddress(const std::string& articleId) {
    const std::string userid = currentUserId();
    // For article "12" the path after the base is "weiyuedu_info/12/7" for user "7" and
    // "weiyuedu_info/12/0" without a login. Nothing is put between base and path, so the base must
    // bring its own slash.
    return webMainRestBase() + "weiyuedu_info" + "/" + net::percentEncode(articleId) + "/" +
           (notEmpty(userid) ? net::percentEncode(userid) : std::string("0"));
}

bool pageLoaded(QHBaseViewController& screen, PagedList& list, PagedList::Generation load, const Json& data) {
    // Checked before the spinner is hidden, because the spinner on this view may by now belong to
    // the refresh that replaced this load.
    if (!list.isCurrent(load)) return false;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(screen.view());
    return list.finish(load, data);
}

void pageLoadFailed(QHBaseViewController& screen, PagedList& list, PagedList::Generation load, bool shown,
                    const std::optional<std::string>& message) {
    if (!list.isCurrent(load)) return;
    // The list is told even when no message is shown, so a quiet refusal does not leave the load
    // open.
    list.fail(load);
    if (shown) screen.showHttpRequestFailMessage(message);
    else HdMsgBox::sharedInstance()->hideAllHUDsInView(screen.view());
}

void requestHotKeywords(QHBaseViewController& screen, const Json& parameters,
                        std::function<void(std::vector<std::string> words)> deliver) {
    HdMsgBox::sharedInstance()->showHUDLoading(screen.view());
    // Held weakly so that a pending request does not keep a closed screen alive. Each callback
    // locks it first, and the lock keeps the screen alive while `deliver` runs.
    std::weak_ptr<ui::ViewController> weak = screen.shared_from_this();
    (void)HTTPManager::getcommonkeywords(
        parameters,
        [weak, deliver](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // An answer that is not an array still reaches `deliver`, as an empty list.
            std::vector<std::string> words;
            if (data.is_array())
                for (const auto& word : data)
                    if (auto text = json_convert::toText(word)) words.push_back(*text);
            deliver(std::move(words));
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Hidden before the message is shown: the message is itself a HUD on this view and
            // would be removed by a later hide.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
        });
}

std::string FavouriteMirror::keyFor(const std::string& userid) { return "MicroReadCollect_" + userid; }

FavouriteMirror FavouriteMirror::current() {
    FavouriteMirror mirror;
    mirror.owner_ = currentUserId();
    // Without a login the copy has no owner and no ids, and its save() does nothing.
    if (mirror.owner_.empty()) return mirror;
    Json stored = core::UserDefaults::standard().objectForKey(keyFor(mirror.owner_));
    // Stored entries that do not read as integers are skipped, so the next save() drops them from
    // the defaults.
    if (stored.is_array())
        for (const auto& id : stored)
            if (auto value = json_convert::toInt64(id)) mirror.ids_.push_back(*value);
    return mirror;
}

bool FavouriteMirror::contains(int64_t id) const {
    for (const auto& held : ids_)
        if (held == id) return true;
    return false;
}

void FavouriteMirror::add(int64_t id) {
    if (!contains(id)) ids_.push_back(id);
}

// Rebuilds the list without the id, which removes repeated entries as well: [5, 8, 5] without 5
// becomes [8].
void FavouriteMirror::remove(int64_t id) {
    Json kept = Json::array();
    for (const auto& held : ids_)
        if (held != id) kept.push_back(held);
    ids_ = std::move(kept);
}

void FavouriteMirror::save() const {
    if (owner_.empty()) return;
    // Replaces the whole stored list, so a copy held for long would overwrite ids saved meanwhile.
    // Take a fresh current() just before a change.
    core::UserDefaults::standard().setObject(keyFor(owner_), ids_);
}

}  // namespace reading
