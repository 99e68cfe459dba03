#pragma once
// The server's invitation page ("invite_app"), which starts its shares through the bridge; each
// completed invitation share is reported to the server once.
#include <memory>

#include "rewards/InviteShareReport.h"
#include "web/QHWebBaseViewController.h"

class QHShareAppViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHShareAppViewController"; }
    std::shared_ptr<ui::WebView> web;
    void addShareAppNote();
    void viewDidLoad() override;

private:
    std::shared_ptr<InviteShareReport> report_;
};
