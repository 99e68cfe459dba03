#pragma once
// "活动说明": the server's page that explains the invitation campaign. It gets no page bridge;
// once loaded its title is the page's own.
#include <memory>

#include "web/QHWebBaseViewController.h"

class QHEventExplainViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHEventExplainViewController"; }
    std::shared_ptr<ui::WebView> web;
    void viewDidLoad() override;
};
