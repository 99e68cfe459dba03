/*
 * Shows the signed-in user's profile in a two-section table and edits it field by field. A tap
 * opens an alert, a pushed picker or the phone popup; the answer returns through a delegate call
 * or a notification, which refills the shared request parameters, adds the changed field and sends
 * them. Rows are drawn from currentUser(), so a success callback writes the user record first and
 * reloads the table afterwards, while a failure only shows a message. The avatar upload uses its
 * own local parameters. Callbacks hold the page weakly, because an answer may arrive after it has
 * gone.
 */
#include "profile/QHMineSettingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHAvatarCell.h"
#include "foundation/QHCityListViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHProvinceListViewController.h"
#include "foundation/UserDAO.h"
#include "platform/core/Text.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ChosenCompany.h"

namespace {

// showEditor puts one of these on its alert and alertViewClickedButtonAtIndex switches on it, so
// every editor needs a value of its own.
constexpr int64_t kWeChatTag = 100, kQQTag = 101, kNameTag = 102, kSexTag = 103, kLevelTag = 104;

// Indexed by section, then row. Section 0 has four rows, so its last two slots are null. The row
// order is repeated by number in getCellValueAtIndexPath, cellForRow and didSelectRow; moving a
// title means changing those too.
const char* const kTitles[2][6] = {{"头像", "姓名", "性别", "身份证号", nullptr, nullptr},
                                   {"手机号码", "微信号", "QQ", "所在地区", "所属公司", "代理人等级"}};

// The numbers are the button indexes of the level alert, which are sent and stored as they are.
// Any other value, such as 0, leaves the row's value blank.
std::string levelText(int64_t level) {
    switch (level) {
    case 1: return "初级代理人";
    case 2: return "中级代理人";
    case 3: return "高级代理人";
    default: return "";
    }
}

// The user record's one-field writer leaves a field alone for an empty text, but an emptied
// WeChat id the server accepted must not come back (later requests send the stored one).
void storeEmptyText(const std::string& column) {
    auto delegate = sharedAppDelegate();
    // A column the User entity does not have is refused here, before it can reach the update.
    if (!delegate || !UserDAO::entity().attribute(column)) return;
    if (auto db = delegate->managedObjectContext()) {
        // Without a user id the match is made against a JSON null instead of an id.
        const auto userid = delegate->globalModel ? delegate->globalModel->userid : std::nullopt;
        (void)db->update("User", store::Match{"userid", userid ? Json(*userid) : Json()}, column, Json(""));
    }
    // Reached even when no database was available and nothing was written.
    GlobalModel::getDBGlobalModel();
}

// One entry equal to 6 is enough to lock: [1, 6] locks, [1, 2] does not. A value that is not an
// array leaves editing open, and an entry that cannot be read as a number counts as 0.
// didSelectRow asks this for section 0 only, so the contact, region, company and level rows still
// open.
bool editsLocked() {
    const Json& marks = currentUser()->agent_mark;
    if (!marks.is_array()) return false;
    for (const auto& mark : marks)
        if (json_convert::toInt64(mark).value_or(0) == 6) return true;
    return false;
}

}  // namespace

// The page must already be owned by a shared_ptr, since shared_from_this() needs an owner; calling
// this from a constructor would fail. Request callbacks capture the result so that a pending
// request does not keep a closed page alive.
std::weak_ptr<QHMineSettingViewController> QHMineSettingViewController::weakSelf() {
    return std::static_pointer_cast<QHMineSettingViewController>(shared_from_this());
}

// Lengths are counted in UTF-16 units, not bytes. With 18 characters start is 10 and end is 16, so
// the first ten and the last two stay readable; with 15 they are 7 and 13, which again leaves two
// at the end. Both bounds are clamped to the length so that the tail's length, length - end,
// cannot wrap below zero.
std::string QHMineSettingViewController::maskedIDCard(const std::string& personid) {
    if (personid.empty()) return "";
    const size_t length = core::utf16Length(personid);
    const size_t start = std::min(length, size_t(length == 18 ? 10 : 7));
    const size_t end = std::min(length, start + 6);
    return core::utf16Prefix(personid, start) + "******" + core::utf16Substring(personid, end, length - end);
}

// The pattern has to match the whole text, so the ".*" on both sides is what turns it into a
// search for one such character anywhere.
bool QHMineSettingViewController::IsChinese(const std::string& text) {
    return core::regexFullMatch(".*[\\x{4E01}-\\x{9FFE}].*", text);
}

// The range check comes before the array access, and the null check is needed because a
// std::string cannot be built from a null pointer.
std::string QHMineSettingViewController::getCellTitleAtIndexPath(const ui::IndexPath& path) const {
    if (path.section < 0 || path.section > 1 || path.row < 0 || path.row > 5) return "";
    const char* title = kTitles[path.section][path.row];
    return title ? title : "";
}

// The values stand in the row order of kTitles. The avatar row gives an empty text because
// QHAvatarCell draws it, and a user without a name gets a placeholder that is only displayed,
// never stored.
std::string QHMineSettingViewController::getCellValueAtIndexPath(const ui::IndexPath& path) const {
    auto model = currentUser();
    if (path.section == 0) {
        switch (path.row) {
        case 1: return notEmpty(model->realname) ? model->realname : "Tallyo用户";
        // 1 and 2 are also the indexes of the two buttons in the sex alert, so this mapping and
        // the button order there have to agree.
        case 2: return model->sex == 1 ? "女" : model->sex == 2 ? "男" : "";
        case 3: return maskedIDCard(model->personid);
        default: return "";
        }
    }
    if (path.section == 1) {
        switch (path.row) {
        case 0: return model->phone;
        case 1: return model->kik;
        case 2: return model->qq;
        case 3: return model->city;
        case 4: return model->company;
        case 5: return levelText(model->ue_level);
        default: return "";
        }
    }
    return "";
}

// The table and the phone popup are made once here and kept as members. Both get the page as their
// delegate, the popup through a weak pointer, as the page already owns the popup and a strong one
// would form a cycle.
void QHMineSettingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("个人设置");
    refillDictionary();
    isChangeAvatar = false;
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    auto self = std::static_pointer_cast<QHMineSettingViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    changePhoneView = QHChangePhoneView::make({0, 0, screen.width - 40, 210});
    changePhoneView->delegate = std::weak_ptr<QHChangePhoneViewDelegate>(self);

    auto weak = weakSelf();
    // The city arrives as a broadcast and not through a delegate, so the page listens from the
    // start and getCityMessage decides whether a pick was meant for it. The observer is kept in
    // observers_ with the page.
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        QHCityListViewController::kGetCityNotification, [weak](const core::Notification& note) {
            if (auto page = weak.lock()) page->getCityMessage(note.object);
        }));
}

// Replaces the whole object, so keys from an earlier request, such as a verification code, do not
// travel with the next one. It must therefore run before a request's own keys are set.
void QHMineSettingViewController::refillDictionary() { dictionary = currentUser()->mustParameters(); }

// Two kinds of cell are used, each with its own reuse identifier, so a dequeued cell has the type
// its row needs. Work that lasts for a cell's lifetime is done on creation; everything that
// depends on the row is set on each call.
ui::TableViewCellPtr QHMineSettingViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (path.section == 0 && path.row == 0) {
        auto cell = std::dynamic_pointer_cast<QHAvatarCell>(tableView.dequeueReusableCell("QHAvatarCell"));
        if (!cell) {
            cell = std::make_shared<QHAvatarCell>(ui::TableViewCellStyle::Default, "QHAvatarCell");
            auto weak = weakSelf();
            // Added only when the cell is created; doing it on each reuse would pile up handlers
            // and open the picker several times for one tap.
            cell->avatarBtn->addTarget(
                [weak](ui::Control&) {
                    if (auto self = weak.lock()) self->openImagePicker();
                },
                ui::TouchUpInside);
        }
        // After an upload the picked image is shown straight from memory, so the row does not
        // depend on the avatar address in the user record.
        if (isChangeAvatar && avatarImg) cell->avatarBtn->setImage(avatarImg);
        else cell->avatarBtn->setImageWithURL(currentUser()->avatar, render::Image::named("common_default_person"));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell("QHMineSettingCell"));
    if (!cell) {
        cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "QHMineSettingCell");
        // The title is given a fixed width of 100 once, as the frame stays with the reused cell.
        auto frame = cell->txtLabel->frame();
        frame.width = 100;
        cell->txtLabel->setFrame(frame);
    }
    cell->txtLabel->setText(getCellTitleAtIndexPath(path));
    cell->valueLabel->setText(getCellValueAtIndexPath(path));
    // The ID number is shown only.
    if (cell->arrowImg) cell->arrowImg->setHidden(path.section == 0 && path.row == 3);
    return cell;
}

double QHMineSettingViewController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    return path.section == 0 && path.row == 0 ? QHAvatarCell::cellForHeight() : QHLabelValueCell::cellForHeight();
}

// An absent fieldText gives an alert with buttons only, as for sex and level. An empty one still
// gives a text field, which is how a user with no WeChat id can enter the first. The keyboard
// matters only when there is a field. The result comes back to alertViewClickedButtonAtIndex under
// the given tag.
void QHMineSettingViewController::showEditor(int64_t tag, const std::string& title, std::vector<std::string> buttons,
                                             const std::optional<std::string>& fieldText, ui::KeyboardType keyboard) {
    auto alert = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(weakSelf()), "取消",
                                                 std::move(buttons));
    alert->setTag(tag);
    if (fieldText) {
        alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        if (auto field = alert->textFieldAtIndex(0)) {
            field->setText(*fieldText);
            field->keyboardType = keyboard;
        }
    }
    alert->show();
}

// In section 0 only the name and sex rows open an editor: the ID number is display only and the
// avatar reacts through its own button. The row numbers of section 1 follow kTitles.
void QHMineSettingViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    auto model = currentUser();
    if (path.section == 0) {
        if (editsLocked()) return;
        // The field starts with the stored name and not with the placeholder the row may be
        // showing.
        if (path.row == 1) showEditor(kNameTag, "修改用户名", {"确定"}, model->realname);
        if (path.row == 2) showEditor(kSexTag, "修改性别", {"女", "男"});
        return;
    }
    switch (path.row) {
    case 0:
        // The same popup object is used each time, so its type is set before it is presented;
        // didSubmitChangePhoneView later uses a type to choose the field.
        changePhoneView->setPhoneType(0);
        ui::Popup::present(*this, changePhoneView, ui::PopupAnimation::SlideFromBottom, true);
        // The number is what the person came to type.
        changePhoneView->phoneTF->becomeFirstResponder();
        break;
    case 1: showEditor(kWeChatTag, "修改微信号", {"确定"}, model->kik, ui::KeyboardType::ASCIICapable); break;
    case 2: showEditor(kQQTag, "修改QQ号", {"确定"}, model->qq, ui::KeyboardType::NumberPad); break;
    case 3: {
        // The picker announces every pick to everyone; this page takes only the one it asked for,
        // and the picker's level goes back to what other pickers expect afterwards.
        addRessLevelBefore_ = model->addRessLevel;
        regionPickStarted_ = true;
        model->addRessLevel = 1;
        auto picker = std::make_shared<QHProvinceListViewController>();
        picker->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
        break;
    }
    case 4: {
        auto chooser = QHHelper::pushScreenNamed("QHCompanyListViewController", navigationController());
        // The chooser is created by name, so its type is unknown here. The cast finds out whether
        // it accepts a delegate, and if it does not, the screen is still pushed but no company
        // comes back.
        if (auto taker = std::dynamic_pointer_cast<QHCompanyListDelegateTaker>(chooser))
            taker->setCompanyListDelegate(std::weak_ptr<QHCompanyListViewControllerDelegate>(weakSelf()));
        break;
    }
    case 5:
        showEditor(kLevelTag, "选择代理人等级",
                   {"初级代理人(0-2年从业经验)", "中级代理人(2-5年从业经验)", "高级代理人(5年以上从业经验)"});
        break;
    default: break;
    }
}

// Handles the answer of every editor opened by showEditor. Each case starts from freshly refilled
// parameters, sets the changed field, repeats the user's current qq, kik and ue_level where they
// are not what changed, and leaves through sendChange. The cancel button returns before anything
// is touched.
void QHMineSettingViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex()) return;
    auto model = currentUser();
    // The button-only alerts have no field, which gives an empty text here; their cases use the
    // index instead.
    const std::string text = alert.textFieldAtIndex(0) ? alert.textFieldAtIndex(0)->text() : "";
    refillDictionary();
    switch (alert.tag()) {
    case kWeChatTag:
        // An empty id skips the check, so the field can be cleared. Otherwise the whole text must
        // consist of letters, digits, "@", ".", "_" or "-": "ab_1" passes, while "ab 1" brings up
        // the warning and nothing is sent.
        if (notEmpty(text) && !core::regexFullMatch("^[A-Za-z0-9@._\\-]+$", text)) {
            // The warning gets no delegate, so closing it does not come back into this method.
            auto warning = std::make_shared<ui::AlertView>("提示", "请确认微信号输入正确", std::weak_ptr<ui::AlertViewDelegate>(),
                                                           "确定");
            warning->show();
            return;
        }
        dictionary["kik"] = text;
        dictionary["qq"] = model->qq;
        dictionary["ue_level"] = model->ue_level;
        return sendChange("kik", text, false);
    case kQQTag:
        dictionary["qq"] = text;
        dictionary["kik"] = model->kik;
        dictionary["ue_level"] = model->ue_level;
        return sendChange("qq", text, false);
    case kNameTag:
        // Unlike the WeChat id and QQ, the name cannot be cleared, because an empty one stops
        // here.
        if (!notEmpty(text)) {
            std::make_shared<ui::AlertView>("提示", "用户名不能为空", std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
            return;
        }
        dictionary["username"] = text;
        dictionary["qq"] = model->qq;
        dictionary["kik"] = model->kik;
        dictionary["ue_level"] = model->ue_level;
        // The request calls this field "username" while the user record calls it "realname", so
        // the two keys differ on purpose. The last argument makes sendChange announce the new
        // name.
        return sendChange("realname", text, true);
    case kSexTag:
        // The button index is itself the value: index 1 is sent as 1, stored as "1" and displayed
        // as "女".
        dictionary["sex"] = index;
        dictionary["qq"] = model->qq;
        dictionary["kik"] = model->kik;
        dictionary["ue_level"] = model->ue_level;
        return sendChange("sex", std::to_string(index), false);
    case kLevelTag:
        dictionary["qq"] = model->qq;
        dictionary["kik"] = model->kik;
        // Index 2, for example, is sent as the number 2, stored as the text "2" and then displayed
        // by levelText as "中级代理人".
        dictionary["ue_level"] = index;
        return sendChange("ue_level", std::to_string(index), false);
    default: return;
    }
}

// Sends dictionary as the caller has filled it. storeKey and storeValue name the matching column
// of the user record and its new text, and they are written only in the success callback, so a
// refused change leaves the old value on the page.
void QHMineSettingViewController::sendChange(const std::string& storeKey, const std::string& storeValue, bool nameChange) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    auto weak = weakSelf();
    (void)HTTPManager::modify_my_information(
        dictionary,
        [weak, storeKey, storeValue, nameChange](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            // The loading HUD goes before the result text is put up, since both belong to the same
            // view and hiding all of them later would take the text away too.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Only a cleared WeChat id or QQ gets here empty; the other editors always pass some
            // text.
            if (storeValue.empty()) storeEmptyText(storeKey);
            else GlobalModel::setValue(storeValue, storeKey);
            HdMsgBox::sharedInstance()->showHUDTextOnly("修改成功", 1, self->view());
            self->table->reloadData();
            if (nameChange) {
                // QHMineViewController listens to both names and redraws its header. They are
                // posted after the record is written because it reads the name from there.
                core::NotificationCenter::defaultCenter().post("NSNotification_Mine_shimingrenzheng");
                core::NotificationCenter::defaultCenter().post("NSNotification_home_setRealName");
            }
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

// Called by the company chooser. The request carries the company's id as a number, whereas the
// record keeps both name and id as text. The company object is copied into the callback, as the
// reference need not outlive this call.
void QHMineSettingViewController::getTheSelectedCompantMessage(const Json& company) {
    auto model = currentUser();
    refillDictionary();
    dictionary["company"] = longValue(company, "companyid");
    dictionary["qq"] = model->qq;
    dictionary["kik"] = model->kik;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在请求数据", view());
    auto weak = weakSelf();
    (void)HTTPManager::modify_my_information(
        dictionary,
        [weak, company](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            GlobalModel::setValue(strValue(company, "companyname", ""), "company");
            GlobalModel::setValue(strValue(company, "companyid", ""), "companyid");
            // These two come from the server's answer and not from the chosen company.
            const std::string cId = strValue(data, "c_id", "");
            const std::string cName = strValue(data, "c_name", "");
            GlobalModel::setValue(cId, "c_id");
            GlobalModel::setValue(cName, "c_name");
            self->table->reloadData();
            auto& defaults = core::UserDefaults::standard();
            Json chosen = defaults.objectForKey(chosen_company::kRecordKey);
            // The saved object is read, changed and written back so that its other keys survive.
            // If nothing usable was saved, it starts as an empty object.
            if (!chosen.is_object()) chosen = Json::object();
            chosen["c_id"] = cId;
            chosen["c_name"] = cName;
            defaults.setObject(chosen_company::kRecordKey, chosen);
            // Posted last, so that a listener reading the saved record finds the new values.
            core::NotificationCenter::defaultCenter().post(chosen_company::kChangedNotification);
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

void QHMineSettingViewController::getCityMessage(const Json& region) {
    // The broadcast also arrives when another page opened the picker. Clearing the flag right away
    // means one opened pick is answered by one request, even if the picker announces twice.
    if (!regionPickStarted_) return;
    regionPickStarted_ = false;
    auto model = currentUser();
    model->addRessLevel = addRessLevelBefore_;
    refillDictionary();
    const std::string cityID = strValue(region, "cityID", "");
    const std::string provinceID = strValue(region, "provinceID", "");
    dictionary["citycode"] = json_convert::leadingInt64(cityID);
    dictionary["procode"] = json_convert::leadingInt64(provinceID);
    dictionary["qq"] = model->qq;
    dictionary["kik"] = model->kik;
    auto weak = weakSelf();
    (void)HTTPManager::modify_my_information(
        dictionary,
        [weak, region, cityID, provinceID](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            // The record is updated even if the page was closed while the request ran; only the
            // redraw needs the page.
            GlobalModel::setValue(strValue(region, "city", ""), "city");
            GlobalModel::setValue(strValue(region, "province", ""), "province");
            // Stored from the same parsed number that was sent, so the record and the request
            // cannot differ through stray text after the digits.
            GlobalModel::setValue(std::to_string(json_convert::leadingInt64(cityID)), "ue_citycode");
            GlobalModel::setValue(std::to_string(json_convert::leadingInt64(provinceID)), "ue_prncode");
            if (self) self->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

// Uses parameters of its own and leaves dictionary alone. The image is kept for display and the
// path is what goes to the upload and to the notification.
void QHMineSettingViewController::imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) {
    Json parameters = currentUser()->mustParameters();
    parameters["file"] = path;
    parameters["imageName"] = name;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在上传头像", view());
    auto weak = weakSelf();
    (void)HTTPManager::upload_avatar(
        parameters,
        [weak, image, path](bool, const api::Message&) {
            auto self = weak.lock();
            if (!self) return;
            // Flag and image are set before the reload, because cellForRow needs both to choose
            // the picked image over the stored address.
            self->isChangeAvatar = true;
            self->avatarImg = image;
            self->table->reloadData();
            // QHMineViewController reads the "avatar" key as a local file path and decodes the
            // picture from it.
            core::NotificationCenter::defaultCenter().post("NSNotification_MineSetting_Change_MyAvatar", Json{{"avatar", path}});
            currentUser()->login();
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly("头像上传成功", 1, self->view());
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

void QHMineSettingViewController::actionBtnClick() { QHHelper::pushCertificationVCWithNavigation(navigationController()); }

// The target is worked out from the page's centre and not from the popup's present position, so
// repeated calls do not add up: with a centre at y 300 and a distance of 100 the popup goes to 200
// each time. The animation holds its own reference to the popup.
void QHMineSettingViewController::changePhoneViewShouldMove(double distance) {
    auto popup = changePhoneView;
    const auto centre = view()->center();
    ui::animate(0.35, [popup, centre, distance] { popup->setCenter({centre.x, centre.y - distance}); });
}

void QHMineSettingViewController::changePhoneViewShouldRestore() {
    auto popup = changePhoneView;
    const auto centre = view()->center();
    ui::animate(0.35, [popup, centre] { popup->setCenter(centre); });
}

void QHMineSettingViewController::dismissChangePhoneView() {
    ui::Popup::dismiss(*this, ui::PopupAnimation::SlideFromBottom);
}

// Type 1 changes the spare number and any other type the main one. The main number is "telephone"
// in the request but "phone" in the user record, while the spare number is "spareTel" in both.
void QHMineSettingViewController::didSubmitChangePhoneView(const std::string& phone, const std::string& code, int64_t type) {
    auto model = currentUser();
    refillDictionary();
    dictionary[type == 1 ? "spareTel" : "telephone"] = phone;
    dictionary["verification"] = code;
    dictionary["qq"] = model->qq;
    dictionary["kik"] = model->kik;
    auto weak = weakSelf();
    (void)HTTPManager::modify_my_information(
        dictionary,
        [weak, phone, type](bool, const api::Message&, const Json&) {
            // Written before the page is looked up, so an accepted number is stored even if the
            // page has gone.
            GlobalModel::setValue(phone, type == 1 ? "spareTel" : "phone");
            auto self = weak.lock();
            if (!self) return;
            // The table is reloaded once the popup has finished closing. The page is captured
            // weakly again because it may go away during that time.
            ui::Popup::dismiss(*self, ui::PopupAnimation::SlideFromBottom, [weak] {
                if (auto page = weak.lock()) page->table->reloadData();
            });
        },
        [](bool, const api::Message& message) {
            // The popup stays open after a failure, so the number or code can be corrected and
            // sent again. The message is optional and becomes an empty text when absent.
            std::make_shared<ui::AlertView>("提示", message.value_or(""), std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
        });
}
