#pragma once
// The plan and report screens' common steps: opening the form of today's item, and the paged
// lists of the team (plans, reports, notices), a plain table whose pull-to-refresh and
// load-more drive the screen's PagedList, with each page's records gathered into the screen's
// dataArray. A screen takes part with public `dictionary`, `table` and, for a list,
// `dataArray`, `list` and `loadList(page)`.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/HdMsgBox.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "team/TeamSupport.h"

namespace team {

// Opens the form of today's plan or report: the title, "提交", the team parameters, a grouped
// table, and the request `action` for today's item under the HUD, whose record (an empty
// object when none came) goes to `take` while the form is there. Gives the form, held weakly.
template <class Form>
std::weak_ptr<Form> openDayForm(Form& form, const char* title, const char* action,
                                std::function<void(Form&, const Json& record)> take) {
    form.setTitleString(title);
    form.setNavigationBarRightButtonTitle("提交");
    form.dictionary = mustParameters();
    form.table = addTable(form, true);
    form.dictionary["action"] = action;
    HdMsgBox::sharedInstance()->showHUDLoading(form.view());
    auto self = std::static_pointer_cast<Form>(form.shared_from_this());
    std::weak_ptr<Form> weak = self;
    send(self, form.dictionary, [weak, take = std::move(take)](const Json&, const Json& record) {
        if (auto shown = weak.lock()) take(*shown, record);
    });
    return weak;
}

// What a row of the team's lists counts as until it comes on screen and is measured (a dated
// row with a few lines of text comes to about this).
constexpr double kListRowEstimate = 100;

// Makes the screen's table from `top` down, with refresh and load-more, adds it to the screen
// and has the list ask for its pages through the screen's loadList. Rows are measured as they
// come on screen: these lists run to many pages.
template <class Screen>
void makePagedTable(Screen& screen, double top = 64) {
    screen.table = addTable(screen, false, top);
    screen.table->setEstimatedRowHeight(kListRowEstimate);
    screen.table->setRefreshHeader(ui::RefreshHeader::animatedPicture(nullptr));
    screen.table->setRefreshFooter(ui::RefreshFooter::make(nullptr));
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(screen.shared_from_this());
    screen.list.attach(screen.table, [weak](int64_t page) {
        if (auto shown = weak.lock()) shown->loadList(page);
    });
}

// Asks for page `page` of `action` under the HUD. The answer of the page still awaited joins
// dataArray (a first page replaces it; `firstPage`, when given, then sees its records) and the
// table reloads; a failure ends the list's wait. The answer of a load a refresh superseded is
// dropped whole.
template <class Screen>
void loadPage(Screen& screen, const char* action, int64_t page,
              std::function<void(Screen&, const Json& records)> firstPage = nullptr) {
    screen.dictionary["action"] = action;
    screen.dictionary["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(screen.view());
    auto self = std::static_pointer_cast<Screen>(screen.shared_from_this());
    std::weak_ptr<Screen> weak = self;
    const auto load = screen.list.generation();
    send(
        self, screen.dictionary,
        [weak, firstPage, load](const Json& records, const Json&) {
            auto shown = weak.lock();
            if (!shown) return;
            const int64_t answered = shown->list.page();
            if (!shown->list.finish(load, records)) return;
            if (answered == 1) shown->dataArray = Json::array();
            for (const auto& record : records) shown->dataArray.push_back(record);
            if (answered == 1 && firstPage) firstPage(*shown, records);
            shown->table->reloadData();
        },
        [weak, load] {
            if (auto shown = weak.lock()) shown->list.fail(load);
        },
        [weak, load] {
            auto shown = weak.lock();
            return shown && shown->list.isCurrent(load);
        });
}

}  // namespace team
