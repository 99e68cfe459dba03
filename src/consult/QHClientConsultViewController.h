#pragma once
// The consultation tab ("咨询"): the live, one-to-one and answered consultation lists under a
// strip of three titles with a sliding mark; a title tap or a swipe anywhere on the screen turns
// the page. The root of tab 3 and of the task router's consultation tasks.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "platform/ui/Button.h"

class QHClientConsultViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHClientConsultViewController"; }

    std::vector<std::string> titleArray{"实时咨询", "专业咨询", "我已回答"};
    ui::ViewPtr topView;
    ui::ViewPtr underLineView;
    std::vector<ui::ButtonPtr> buttonArray;
    std::vector<ui::ViewControllerPtr> pageContent;
    SwipePagerPtr pager;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }

    // ui::ViewController
    void viewDidLoad() override;
    // Pushed onto a stack (a task of the task hall, a page opening it by name), the screen
    // shows the back button: its swipes only turn its pages, so there is no other way back. As
    // the root of its stack (the tab) or a page of another screen, it has none.
    void viewWillAppear(bool animated) override;
};
