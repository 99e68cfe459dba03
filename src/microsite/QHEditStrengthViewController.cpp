/*
 * Shows one company strength read-only and lets the right bar button switch it to editing and
 * back. Leaving edit mode sends the text together with the user's parameters and the strength's
 * id. On success the delegate gets the server's data and the page is popped. `placeholder_`
 * receives the text view's editing callbacks and is also asked for the text when saving, so both
 * must use the same object.
 */
#include "microsite/QHEditStrengthViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/QHAddStrengthViewController.h"
#include "platform/ui/NavigationController.h"

QHEditStrengthViewController::QHEditStrengthViewController()
    : placeholder_(kStrengthPlaceholder, 0, ui::Color::black()) {}

void QHEditStrengthViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("查看公司优势");
    setNavigationBarRightButtonTitle("修改");
    // The user's parameters are read once here and serve as the base of every later save.
    dictionary = currentUser()->mustParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    contentTV = addStrengthPanel(*view());
    contentTV->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    contentTV->setText(strValue(dict, "value", ""));
    contentTV->setEditable(false);
    isEdit = false;
}

// One button plays two parts, told apart by isEdit: the first press opens the field, the next
// closes it and saves. Entries whose is_me is not 1 never get past the first check.
void QHEditStrengthViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (intValue(dict, "is_me") != 1) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("由系统推荐的不能做修改!"), 1.5, view());
        return;
    }
    if (!isEdit) {
        isEdit = true;
        contentTV->setEditable(true);
        setNavigationBarRightButtonTitle("保存");
        return;
    }
    // Read mode is restored before the text is checked or sent. After blank text or a failed
    // request the next press therefore opens the field again and does not resend.
    isEdit = false;
    contentTV->setEditable(false);
    setNavigationBarRightButtonTitle("修改");
    editStrengthAction();
}

void QHEditStrengthViewController::editStrengthAction() {
    // Ending the editing first lets textViewDidEndEditing run before the text is judged and read.
    contentTV->resignFirstResponder();
    if (placeholder_.isBlank(*contentTV)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入公司优势"), 1.5, view());
        return;
    }
    // Only one save may be under way; further calls return until the flag is cleared.
    if (sending_) return;
    sending_ = true;
    // Works on a copy, so the keys added for this save don't stay in `dictionary`.
    Json parameters = dictionary;
    parameters["action"] = "edit";
    parameters["c_odds_id"] = longValue(dict, "c_odds_id");
    parameters["value"] = placeholder_.text(*contentTV);
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHEditStrengthViewController> weakSelf =
        std::static_pointer_cast<QHEditStrengthViewController>(shared_from_this());
    (void)HTTPManager::companyodds_add(
        parameters,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->sending_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (auto target = self->delegate.lock()) target->editCompanyStrengthSuccess(data);
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHEditStrengthViewController::sending_));
}

// While editing the field behaves as the add page's: it never writes the placeholder into the
// text the agent is changing.
void QHEditStrengthViewController::textViewDidBeginEditing(ui::TextView& view) { placeholder_.didBeginEditing(view); }

void QHEditStrengthViewController::textViewDidEndEditing(ui::TextView& view) { placeholder_.didEndEditing(view); }

bool QHEditStrengthViewController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                    const std::string& replacement) {
    return placeholder_.shouldChangeText(view, range, replacement);
}
