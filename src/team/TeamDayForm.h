#pragma once
// The plan and report forms' common opening: today's item asked for under the HUD, the form's
// `dictionary` and `table` set up. A form takes part with public `dictionary` and `table`.
#include <functional>
#include <memory>

#include "foundation/HdMsgBox.h"
#include "platform/core/Json.h"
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
    load(self, form.dictionary, [weak, take = std::move(take)](const Json&, const Json& record) {
        if (auto shown = weak.lock()) take(*shown, record);
    });
    return weak;
}

}  // namespace team
