/*
 * Runs the real-name page as a two-row table whose look depends on two server flags in
 * `dictionary`: not verified, verified but not associated, or both. Loading the page queries the
 * state, and the button or a tap on the second row submits it. Successful answers are merged into
 * `dictionary` and the table is reloaded, which rebuilds rows and footer from it. Typed values
 * arrive through the text notification and are kept apart from the server's.
 */
#include "rewards/QHMineRealNameController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kBarHeight = 64;

// The callback captures nothing of the page, so the notice is still posted if the page has been
// closed meanwhile.
void reloginSilently() {
    (void)silentLogin([] { core::NotificationCenter::defaultCenter().post("NSNotification_Mine_shimingrenzheng"); });
}

}  // namespace

// Any status other than 0 counts as verified; isAssociated() reads its own status the same way.
bool QHMineRealNameController::isVerified() const { return longValue(dictionary, "realname_cert_status") != 0; }

bool QHMineRealNameController::isAssociated() const { return longValue(dictionary, "circ_cert_status") != 0; }

Json QHMineRealNameController::verificationParameters() const {
    // Only the common parameters and the two values: an answer's other keys stay on the page.
    Json parameters = mustParameters();
    // A typed value wins over the server's. The fallback serves the manual association, where both
    // rows are read-only and nothing may have been typed.
    parameters["name"] = notEmpty(typedName) ? typedName : strValue(dictionary, "name", "");
    parameters["idcard"] = notEmpty(typedIdcard) ? typedIdcard : strValue(dictionary, "idcard", "");
    return parameters;
}

void QHMineRealNameController::merge(const Json& data) {
    if (!data.is_object()) return;
    // Same keys are overwritten and the others stay: {name, idcard} merged with {name, bizlicense}
    // keeps idcard and takes the new name.
    for (auto it = data.begin(); it != data.end(); ++it) dictionary[it.key()] = it.value();
}

void QHMineRealNameController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("实名认证");
    view()->setBackgroundColor(UIColor::groupedBackground());
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(table);
    std::weak_ptr<QHMineRealNameController> weak = std::static_pointer_cast<QHMineRealNameController>(shared_from_this());
    // The observer holds the page weakly, so listening does not keep it alive.
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            if (auto self = weak.lock()) self->getTextFieldText(note);
        });
    // Comes last because the answer reloads the table, which must exist by then.
    checkShiming();
}

void QHMineRealNameController::getTextFieldText(const core::Notification& note) {
    // Other screens' fields post the same notice: only this page's two count.
    for (const auto& weakField : fields_) {
        // The list holds weak pointers, as each reload makes new fields; those already gone are
        // passed over.
        auto field = weakField.lock();
        if (!field || !ui::isNotificationFrom(note.object, field.get())) continue;
        // The tag tells the two fields apart, and the search ends at the field that sent the
        // notice.
        if (field->tag() == kNameTag) typedName = field->text();
        else if (field->tag() == kIdTag) typedIdcard = field->text();
        return;
    }
}

// Sends the common parameters without name or number, so it asks for the state and submits
// nothing. A failure only clears the loading sign and leaves the rows as they are.
void QHMineRealNameController::checkShiming() {
    std::weak_ptr<QHMineRealNameController> weak = std::static_pointer_cast<QHMineRealNameController>(shared_from_this());
    (void)HTTPManager::realname_certification(
        mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->merge(data);
            self->table->reloadData();
        },
        [weak](bool, const api::Message&) {
            if (auto self = weak.lock()) HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}

void QHMineRealNameController::yanzhengBtnClick() {
    view()->endEditing(true);
    auto box = HdMsgBox::sharedInstance();
    // The checks run from name to number to format and stop at the first that fails, so one hint
    // is shown at a time. Only typed values count here.
    if (!notEmpty(typedName)) {
        box->showHUDTextOnly(std::string("请输入真实姓名"), 1, view());
        return;
    }
    if (!notEmpty(typedIdcard)) {
        box->showHUDTextOnly(std::string("请输入身份证号"), 1, view());
        return;
    }
    if (!GlobalModel::checkIDCard(typedIdcard)) {
        box->showHUDTextOnly(std::string("您输入的身份证号码格式不正确"), 1, view());
        return;
    }
    // Blocks a second tap while the request is running; both handlers enable the button again.
    if (yanzhengBtn) yanzhengBtn->setEnabled(false);
    requestsShiming();
}

// Reached from the button with typed values, and from the second row when a verified user asks for
// the association.
void QHMineRealNameController::requestsShiming() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMineRealNameController> weak = std::static_pointer_cast<QHMineRealNameController>(shared_from_this());
    (void)HTTPManager::realname_certification(
        verificationParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            // Done before the page is checked, so the login is renewed even if the user has left.
            // The failure path does the same.
            reloginSilently();
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Must come before the reload: the new footer copies the old button's state and would
            // otherwise stay disabled.
            if (self->yanzhengBtn) self->yanzhengBtn->setEnabled(true);
            self->merge(data);
            self->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            reloginSilently();
            auto self = weak.lock();
            if (!self) return;
            // After a refusal the state is read from the server again.
            self->checkShiming();
            if (self->yanzhengBtn) self->yanzhengBtn->setEnabled(true);
            self->showHttpRequestFailMessage(message);
        });
}

double QHMineRealNameController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHTextFiledCell::cellForHeight();
}

double QHMineRealNameController::heightForFooter(ui::TableView& tableView, int64_t) {
    // The footer fills what the two rows and a margin of 10 leave. If rows were 50 high in a table
    // of 603, it would get 493; the minimum of 1 keeps the height positive on a tiny table.
    return std::max(1.0, tableView.frame().height - 10 - 2 * QHTextFiledCell::cellForHeight());
}

ui::TableViewCellPtr QHMineRealNameController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const double w = ui::Screen::size().width;
    // Each call makes a new cell instead of reusing one, so no mark, tag or placeholder of an
    // earlier state can remain.
    auto cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, "QHTextFiledCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->unitLabel->setHidden(true);
    auto& field = cell->editField;
    const auto label = cell->txtLabel->frame();
    // The field begins where the label ends. With a label at 10 and 80 wide on a 375 screen it
    // runs from 90 to 365.
    field->setFrame({label.x + label.width, 0, w - 20 - label.width, QHTextFiledCell::cellForHeight()});
    field->setTextAlignment(ui::TextAlignment::Left);
    auto mark = [&](const char* image) {
        auto view = std::make_shared<ui::ImageView>(render::Image::named(image));
        // The mark sits 10 from the right edge, centred in height. If the image cannot be loaded,
        // 40 by 20 stands in for its size.
        const auto size = view->image() ? view->image()->size() : ui::Size{40, 20};
        view->setFrame({w - 10 - size.width, (QHTextFiledCell::cellForHeight() - size.height) / 2, size.width, size.height});
        cell->contentView()->addSubview(view);
    };
    auto editable = [&](const char* placeholder, int64_t tag) {
        field->setText("");
        field->setPlaceholder(placeholder);
        field->setTag(tag);
        field->setEnabled(true);
        field->returnKeyType = ui::ReturnKeyType::Done;
        field->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
        // Registering the field lets getTextFieldText() accept its changes; read-only fields are
        // not registered.
        fields_.push_back(field);
    };
    const bool verified = isVerified();
    if (indexPath.row == 0) {
        cell->txtLabel->setText("姓名");
        if (!verified) {
            editable("请输入真实姓名", kNameTag);
        } else {
            field->setText(strValue(dictionary, "name", ""));
            field->setEnabled(false);
            mark("mine_yishiming");
        }
    } else {
        // The second row changes its meaning: the identity number before verification, the
        // practising licence after it.
        cell->txtLabel->setText(verified ? "执业证" : "身份证号");
        if (!verified) {
            editable("请输入身份证号", kIdTag);
        } else if (isAssociated()) {
            field->setText(strValue(dictionary, "bizlicense", ""));
            field->setEnabled(false);
            mark("mine_yirenzheng");
        } else {
            field->setText("");
            field->setPlaceholder("请点击手动关联");
            field->setEnabled(false);
            // The grey selection shows that this row reacts to a tap; didSelectRow() acts in just
            // this state.
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        }
    }
    return cell;
}

ui::ViewPtr QHMineRealNameController::viewForFooter(ui::TableView& tableView, int64_t section) {
    const double w = ui::Screen::size().width;
    // Takes its height from heightForFooter(), so the view and the space reserved for it agree.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, w, heightForFooter(tableView, section)});
    footer->setBackgroundColor(ui::Color::clear());
    const ui::Color grey = UIColor::colorWithRGB(0x999999);
    if (!isVerified()) {
        auto note = std::make_shared<ui::Label>(ui::Rect{10, 5, w - 20, 20});
        note->setFont(ui::Font::named(UIFont::kAppFontName, 13));
        note->setTextColor(grey);
        note->setText("我们会严格管理和保护您提供的信息");
        footer->addSubview(note);
        // A reload during a running request builds a new button. Carrying over the disabled state
        // keeps the user from submitting twice.
        const bool wasDisabled = yanzhengBtn && !yanzhengBtn->isEnabled();
        yanzhengBtn = std::make_shared<ui::Button>(ui::Rect{10, 45, w - 20, 45});
        yanzhengBtn->setCornerRadius(5);
        yanzhengBtn->setBackgroundColor(UIColor::colorWithRGB(0x78BF85));
        yanzhengBtn->setTitle("马上验证", ui::ControlStateNormal);
        yanzhengBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        yanzhengBtn->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 18));
        yanzhengBtn->setEnabled(!wasDisabled);
        std::weak_ptr<QHMineRealNameController> weak =
            std::static_pointer_cast<QHMineRealNameController>(shared_from_this());
        yanzhengBtn->addTarget([weak](ui::Control&) {
            if (auto self = weak.lock()) self->yanzhengBtnClick();
        }, ui::TouchUpInside);
        // A verified user without association gets the explanation below instead of a button; with
        // both flags set the footer stays empty.
        footer->addSubview(yanzhengBtn);
    } else if (!isAssociated()) {
        auto note = std::make_shared<ui::Label>(ui::Rect{10, 30, w - 20, 100});
        note->setNumberOfLines(0);
        ui::TextAttributes style;
        style.font = ui::Font::named(UIFont::kAppFontName, 15);
        style.foregroundColor = grey;
        style.lineSpacing = 5;
        note->setAttributedText(ui::AttributedString(
            "需要手动关联情形:\n1.保监会备案信息与您提供的的实名信息不匹配，请与您所在公司相关办理人员确认。\n"
            "2.您的执业证尚未生效，当您确认生效后，可手动关联。",
            style));
        // Called after the text is set, since the fitted height depends on it.
        note->sizeToFit();
        footer->addSubview(note);
    }
    return footer;
}

void QHMineRealNameController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // A tap submits only for a verified user still lacking the association; in other states it
    // just clears the selection.
    if (indexPath.row == 1 && isVerified() && !isAssociated()) requestsShiming();
}

bool QHMineRealNameController::textFieldShouldReturn(ui::TextField&) {
    // The return key closes the keyboard and submits nothing.
    view()->endEditing(true);
    return true;
}
