#pragma once
// A two-tab container putting the agent zone and the client consultations on one screen: a blue
// top bar with "代理人专区" and "客户咨询专区" over a page container that only the two buttons
// turn (no swiping). The bar also carries the shown page's own right button.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "platform/ui/Button.h"

class QHDialogueViewController : public QHBaseViewController {
public:
    static constexpr int64_t kTagBase = 1000;

    const char* className() const override { return "QHDialogueViewController"; }

    std::vector<std::string> titleArray{"代理人专区", "客户咨询专区"};
    std::vector<ui::ButtonPtr> buttonArray;
    // The two pages, made by class name (a blank page stands in for one not registered).
    std::vector<ui::ViewControllerPtr> pageContent;
    ui::ViewPtr topBar;
    SwipePagerPtr pager;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }
    // What a tab button's tap adds to the page turn: the selected look and the event.
    void buttonClick(const ui::Button& sender);

    // ui::ViewController
    void viewDidLoad() override;

private:
    // Shows on the strip the right button of page `index` alone.
    void showPageButton(int64_t index);

    // Each page's right button, carried by the strip (null for a page without one).
    std::vector<ui::ButtonPtr> pageButtons_;
};
