// Where a tapped push message leads, by its type.
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "profile/QHMyMessageViewController.h"
#include "shell/AppDelegate.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHMapWebViewController.h"
#include "web/WebPageSupport.h"

namespace {

// A field meant to hold a dictionary; anything else (the writer turns null into "") reads as empty.
Json dictionaryOf(const Json& record, const std::string& key) {
    // The key is checked first because operator[] on a const Json must not be used with a missing
    // key. A record that is not an object also ends as an empty dictionary.
    auto value = record.is_object() && record.contains(key) ? record[key] : Json();
    return value.is_object() ? value : Json::object();
}

std::string currentUserId() {
    // Both the model and its optional id can be missing; either way the id is an empty string.
    auto model = currentUser();
    return model && model->userid ? *model->userid : "";
}

}  // namespace

// Picks the destination from the record's "type" and pushes it on the current navigation
// controller. Screens are reached in three ways: by registry name with values set by key, by a
// page object built here, or through a QHHelper call. A type with no case opens nothing.
void QHMyMessageViewController::openMessage(const Json& record) {
    auto navigation = navigationController();
    if (!navigation) return;
    // Values are set before the push, so the screen has them when it is shown. Each key must be
    // one the target accepts in its own setScreenValue.
    auto pushNamed = [&](const std::string& name, const Json& values, bool hideBar = true) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        // A name the registry cannot make leaves the user on the message list.
        if (!screen) return;
        for (const auto& [key, value] : values.items()) ::setScreenValue(screen, key, value);
        if (hideBar) screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, true);
    };
    auto pushScreen = [&](const ui::ViewControllerPtr& screen) {
        screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, true);
    };
    // The question and answer ids come from the record itself; only the chat type and the asker
    // differ between the message types that open a chat.
    auto chat = [&](int64_t type, int64_t asker) {
        pushNamed("QHChatViewController", Json{{"type", type},
                                               {"ri_id", longValue(record, "qid")},
                                               {"ria_id", longValue(record, "aid")},
                                               {"quserID", asker}});
    };

    switch (longValue(record, "type")) {
    // The asker's id sits under a different key per type: "u_id" here, "userid" for type 13, while
    // type 12 uses the current user's own id.
    case 0: chat(1, longValue(dictionaryOf(record, "userInfo"), "u_id")); break;
    case 7:
    case 23: QHHelper::pushRedGoodsVCWithNavigation(navigation); break;
    case 8: {
        auto page = std::make_shared<QHCommonWebViewController>();
        // The body travels in the record, so this page gets HTML text where type 15 gives its page
        // a url.
        page->htmlStr = strValue(record, "content", "");
        page->titleStr = strValue(record, "title", "");
        pushScreen(page);
        break;
    }
    case 11: pushNamed("QHFeedBackListViewController", Json::object()); break;
    // The id is held as text and the chat takes a number; an id that does not convert becomes 0.
    case 12: chat(0, json_convert::toInt64(Json(currentUserId())).value_or(0)); break;
    case 13: chat(0, longValue(dictionaryOf(record, "userInfo"), "userid")); break;
    case 15: {
        // The server reads this fixed layout; each value is escaped so none can add parameters.
        const std::string feedback = webSiteRoot() + "wenapp/feedback?";
        auto page = std::make_shared<QHCommonWebViewController>();
        // With planurl "a&b", planid "7" and user id "5" the query reads
        // planurl=a%26b&type=6&plan_id=7&&uid=5.
        page->url = feedback + "planurl=" + net::percentEncode(strValue(record, "planurl", "")) + "&type=6&plan_id=" +
                    net::percentEncode(strValue(record, "planid", "")) + "&&uid=" + net::percentEncode(currentUserId());
        pushScreen(page);
        break;
    }
    case 20: {
        Json customer = dictionaryOf(record, "customer");
        // The detail screen is given the name under "clientName" as well as "name"; without a name
        // the new key holds null. The dictionary is a copy, so the message record keeps its own
        // keys.
        customer["clientName"] = customer.contains("name") ? customer["name"] : Json();
        pushNamed("QHClientDetailViewController", Json{{"dict", customer}});
        break;
    }
    case 21:
        pushNamed("QHReadWebViewController",
                  Json{{"url", strValue(record, "articleUrl", "")}, {"id_", longValue(record, "a_id")}});
        break;
    case 22: pushNamed("QHCustomizationViewController", Json::object()); break;
    // This greeting gets the whole care dictionary, while type 102 opens the same screen with only
    // the type id and a title.
    case 101: {
        const Json care = dictionaryOf(record, "careInfoItem");
        pushNamed("QHGreetingViewController", Json{{"userDict", care}, {"type_id", longValue(care, "type_id")}});
        break;
    }
    case 102: {
        const Json care = dictionaryOf(record, "careInfoItem");
        pushNamed("QHGreetingViewController",
                  Json{{"type_id", longValue(care, "type_id")}, {"titleStr", strValue(care, "title", "")}});
        break;
    }
    case 103: {
        // The calls nest without a check between them: a missing "careInfoItem" gives an empty
        // dictionary, and looking up "schedule" in that gives an empty one again.
        const Json schedule = dictionaryOf(dictionaryOf(record, "careInfoItem"), "schedule");
        // The contact is rebuilt from the schedule, whose own contact id is stored as
        // "address_book_id"; the calendar screen gets it next to the full schedule.
        Json user{{"id", longValue(schedule, "address_book_id")}, {"name", schedule.contains("name") ? schedule["name"] : Json()}};
        pushNamed("QHAddCalendarViewController", Json{{"userDict", user}, {"dict", schedule}});
        break;
    }
    case 104:
        pushNamed("QHSendRemindViewController", Json{{"id_", longValue(dictionaryOf(record, "careInfoItem"), "id")}});
        break;
    // The last argument leaves the bottom bar setting of this screen and the next one untouched;
    // the other named screens hide the bar.
    case 302: pushNamed("QHMyTeamJobReportSearchController", Json{{"personDic", dictionaryOf(record, "teamMember")}}, false); break;
    case 303: pushNamed("QHMyTeamJobPlanSearchController", Json{{"personDic", dictionaryOf(record, "teamMember")}}, false); break;
    case 304: {
        auto page = std::make_shared<QHMapWebViewController>();
        page->type = 3;
        pushScreen(page);
        break;
    }
    case 305: {
        auto model = currentUser();
        // Only a loaded user with a type other than 0 gets the notice. With no user model the
        // certification screen opens, the same as for type 0.
        if (model && model->type != 0) {
            HdMsgBox::sharedInstance()->showHUDTextOnly("您已经是认证用户", 1, view());
        } else {
            QHHelper::pushCertificationVCWithNavigation(navigation);
        }
        break;
    }
    case 401: pushNamed("QHHomeAdWebViewController", Json{{"url", strValue(record, "articleUrl", "")}}); break;
    default: break;
    }
}
