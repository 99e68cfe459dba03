#pragma once
// "实名认证": region, real name, ID card number and company, checked by the server against its
// sources. While the server reports the check under way the form asks again, two seconds apart
// and at most kMaxResends times; a success makes the user a certified agent and leads on to the
// paid certification page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TextField.h"
#include "shell/QHCompanyListViewControllerDelegate.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

class QHCertificationViewController : public QHBaseViewController,
                                      public ui::TextFieldDelegate,
                                      public QHCompanyListViewControllerDelegate {
public:
    static constexpr double kResendDelay = 2.0;
    static constexpr int kMaxResends = 30;

    ~QHCertificationViewController() override;
    const char* className() const override { return "QHCertificationViewController"; }

    // The text shown for a refusal code; nullopt for codes the table does not know.
    static std::optional<std::string> failureText(int64_t code);

    // "cityID", "city", "companyname", "companyid".
    Json dictionary = Json::object();
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Label> areaLabel;
    std::shared_ptr<ui::Button> areaBtn;
    std::shared_ptr<ui::TextField> nameTF;
    std::shared_ptr<ui::TextField> codeTF;
    std::shared_ptr<ui::Button> companyBtn;
    std::shared_ptr<ui::Button> actionBtn;

    // A check was sent and its final answer has not come yet.
    bool isChecking() const { return checking_; }
    int resendCount() const { return resends_; }

    void areaBtnClick();
    void getCityMessage(const Json& region);
    void companyBtnClick();
    // "认证": sends once, a second after the last of a burst of taps.
    void actionBtnClick();
    void sendAction();
    void startCertification();
    void goActivate();

    // QHCompanyListViewControllerDelegate
    void getTheSelectedCompantMessage(const Json& company) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

    void viewDidLoad() override;

private:
    void answered(int64_t code, const std::optional<std::string>& message, const Json& data);
    void failed(int64_t code, const std::optional<std::string>& message);
    void stopChecking();

    core::Observer regionObserver_;
    core::ScopedTimer sendTimer_;
    core::ScopedTimer resendTimer_;
    bool checking_ = false;
    bool pickingRegion_ = false;
    int resends_ = 0;
};
