#pragma once
// "保单日提醒": the server's policy-day reminder page for one policy, with the web base's bridge
// (its shares go out as a web page while the screen is shown).
#include <cstdint>
#include <memory>
#include <optional>

#include "customers/CustomerRecords.h"
#include "foundation/QHHelper.h"
#include "foundation/ShareKindHold.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class WebView;
}

class QHSendRemindViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHSendRemindViewController"; }

    // The policy's id.
    int64_t id_ = 0;
    std::shared_ptr<ui::WebView> web;

    // The page's address for the server's "url": "id" joined as the address's first or next field.
    static std::string pageAddress(const std::string& url, int64_t policyId);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // QHScreenValues: "id_" (also "id").
    void setScreenValue(const std::string& key, const Json& value) override;

private:
    void showPage(const std::string& url);
    ShareKindHold shareKind_;
};
