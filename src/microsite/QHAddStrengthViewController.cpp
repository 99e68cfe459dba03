/*
 * Lets the agent write a company strength and sends it to the server. The text view reports its
 * editing to the screen, which passes it to placeholder_; that object also decides what counts as
 * blank and which text is sent. sending_ admits one request at a time. On success the delegate is
 * told and the screen pops.
 */
#include "microsite/QHAddStrengthViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kPanelHeight = 130;
constexpr size_t kMaxUnits = 255;

}  // namespace

// Returns the text view for the caller to wire up; the panel itself stays reachable only as a
// subview of root. The text view's 110 is the panel's 130 less a margin of 10 above and below.
std::shared_ptr<ui::TextView> addStrengthPanel(ui::View& root) {
    const double width = ui::Screen::size().width;
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, width, kPanelHeight});
    panel->setBackgroundColor(ui::Color::white());
    root.addSubview(panel);
    auto text = std::make_shared<ui::TextView>(ui::Rect{10, 10, width - 20, 110});
    text->setBackgroundColor(ui::Color::clear());
    text->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    text->returnKeyType = ui::ReturnKeyType::Done;
    panel->addSubview(text);
    return text;
}

// The length limit is handed over here and takes effect through shouldChangeText, so it has to
// match the number named in the placeholder's wording.
QHAddStrengthViewController::QHAddStrengthViewController()
    : placeholder_(kStrengthPlaceholder, kMaxUnits, ui::Color::black()) {}

void QHAddStrengthViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加公司优势");
    dictionary = currentUser()->mustParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    contentTV = addStrengthPanel(*view());
    // The text view has to exist before its delegate is set and before the placeholder is shown in
    // it.
    contentTV->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    placeholder_.show(*contentTV);

    const double width = ui::Screen::size().width;
    std::weak_ptr<QHAddStrengthViewController> weakSelf =
        std::static_pointer_cast<QHAddStrengthViewController>(shared_from_this());
    // The button sits 10 below the panel, at 64 + 130 + 10 = 204. It holds the screen weakly,
    // since the screen's own view holds the button.
    view()->addSubview(makeMicrositeBlueButton({10, kBarHeight + kPanelHeight + 10, width - 20, 40}, "提交", [weakSelf] {
        if (auto self = weakSelf.lock()) self->actionBtnClick();
    }));
}

void QHAddStrengthViewController::textViewDidBeginEditing(ui::TextView& view) { placeholder_.didBeginEditing(view); }

void QHAddStrengthViewController::textViewDidEndEditing(ui::TextView& view) { placeholder_.didEndEditing(view); }

bool QHAddStrengthViewController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                   const std::string& replacement) {
    return placeholder_.shouldChangeText(view, range, replacement);
}

void QHAddStrengthViewController::actionBtnClick() {
    contentTV->resignFirstResponder();
    // The view is not asked directly, because the hint is shown in the same text view and could
    // pass for something the user wrote.
    if (placeholder_.isBlank(*contentTV)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入公司优势"), 1.5, view());
        return;
    }
    // A second tap while a request is running is dropped, so one text is not added twice. The
    // check comes after the blank test, so a blank text is still reported.
    if (sending_) return;
    sending_ = true;
    // The request works on a copy, which keeps "action" and "value" out of dictionary for the next
    // attempt.
    Json parameters = dictionary;
    parameters["action"] = "add";
    parameters["value"] = placeholder_.text(*contentTV);
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHAddStrengthViewController> weakSelf =
        std::static_pointer_cast<QHAddStrengthViewController>(shared_from_this());
    (void)HTTPManager::companyodds_add(
        parameters,
        [weakSelf](bool, const api::Message&, const Json&) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The success path frees the button here; for the failure path failedRequest receives
            // the same flag as a member pointer.
            self->sending_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The delegate hears of the new strength before the pop, so the screen underneath can
            // react before it is seen again.
            if (auto target = self->delegate.lock()) target->addCompanyStrengthSuccess();
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHAddStrengthViewController::sending_));
}
