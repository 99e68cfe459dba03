// Two jobs the home does once, when it is built: it keeps the current launch pictures as files
// for the next start, and it asks an agent without a true name for one.
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/TextField.h"
#include "shell/AppDelegate.h"
#include "shell/QHHomeViewController.h"

namespace {

bool digitsOnly(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void showMessageAlert(const std::string& message, const std::weak_ptr<ui::AlertViewDelegate>& delegate) {
    auto alert = std::make_shared<ui::AlertView>("", message, delegate, "确定");
    alert->show();
}

}  // namespace

std::optional<std::string> QHHomeViewController::welcomeImageFileName(const Json& record) {
    // The name becomes a path in the temporary folder: only numbers may go into it.
    const auto start = strValue(record, "startTime");
    const auto end = strValue(record, "endTime");
    if (!start || !end || !digitsOnly(*start) || !digitsOnly(*end)) return std::nullopt;
    return *start + "-" + *end + ".jpg";
}

namespace {

// Keeps the pictures of `records` from `index` on, one after the other in the answer's order, so
// that a later record with the same window wins.
void keepWelcomePictures(std::shared_ptr<const Json> records, size_t index) {
    for (; index < records->size(); ++index) {
        const Json& record = (*records)[index];
        const auto name = QHHomeViewController::welcomeImageFileName(record);
        const auto url = strValue(record, "imgUrl");
        if (!name || !url || url->empty()) continue;
        const auto path = core::AppHome::tmp() / *name;
        // The window lives only in the file name; a picture that does not arrive or cannot be
        // read writes nothing.
        net::HttpClient::shared().get(*url, {}, [records, index, path](const core::Result<net::Response>& result) {
            if (!result || !result.value().isSuccess()) {
                keepWelcomePictures(records, index + 1);
                return;
            }
            // Decoding and re-encoding a large picture takes long: off the main thread, so the
            // home's first frames are not held back; the next record starts once it is written.
            auto body = std::make_shared<const std::string>(result.value().body);
            dispatch::global([records, index, path, body] {
                if (const std::string jpeg = render::Image::jpegFromData(*body, 0); !jpeg.empty()) {
                    core::makeOwnerOnlyDirectories(path.parent_path());
                    (void)core::writeFileAtomically(path, jpeg);
                }
                dispatch::main([records, index] { keepWelcomePictures(records, index + 1); });
            });
        }, net::Kind::Picture);
        return;
    }
}

}  // namespace

void QHHomeViewController::loadWelcomeImages() {
    (void)HTTPManager::getWelcomeImages(
        Json::object(),
        [](bool, const api::Message&, const Json& data) {
            if (!data.is_array()) return;
            for (const auto& record : data)
                core::UserDefaults::standard().setString("welcomeURL", strValue(record, "adUrl").value_or(""));
            keepWelcomePictures(std::make_shared<const Json>(data), 0);
        },
        [](bool, const api::Message&) {});
}

void QHHomeViewController::showRealNameAlertIfNeeded() {
    auto model = currentUser();
    if ((!notEmpty(model->realname) && notEmpty(model->userid)) || model->realname == "Tallyo用户") showRealNameAlert();
}

void QHHomeViewController::showRealNameAlert() {
    auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
    realNameAlert = std::make_shared<ui::AlertView>("", "填写您的真实姓名",
                                                    std::static_pointer_cast<ui::AlertViewDelegate>(self), "取消",
                                                    std::vector<std::string>{"确定"});
    realNameAlert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (auto field = realNameAlert->textFieldAtIndex(0)) field->setPlaceholder("输入您的真实姓名(2-4位中文字符)");
    realNameAlert->setTag(kRealNameAlertTag);
    realNameAlert->show();
}

void QHHomeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    // After either message the prompt comes back.
    if (alert.tag() != kRealNameAlertTag) {
        showRealNameAlert();
        return;
    }
    if (index == alert.cancelButtonIndex()) return;
    auto field = alert.textFieldAtIndex(0);
    const std::string name = field ? field->text() : std::string();
    auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
    std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self);
    if (!notEmpty(name)) {
        showMessageAlert("请输入2-4位中文字符", delegate);
        return;
    }
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["realname"] = name;
    (void)HTTPManager::setRealName(
        parameters, [name](bool, const api::Message&) { GlobalModel::setValue(name, "realname"); },
        [delegate](bool, const api::Message& message) {
            // The home may be gone by now: the message then has nobody to bring the prompt back.
            if (delegate.expired()) return;
            showMessageAlert(message.value_or(""), delegate);
        });
}

void QHHomeViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (realNameAlert && realNameAlert->isVisible())
        realNameAlert->dismissWithClickedButtonIndex(realNameAlert->cancelButtonIndex(), true);
    realNameAlert = nullptr;
}
