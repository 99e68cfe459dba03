#pragma once
// The reading tab: a blue bar (title "微阅读", the message button with the unread count, my
// comments, search) over a pager of two pages, the news home and the short posts, turned by
// their titles or by swiping.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "platform/core/NotificationCenter.h"

namespace ui {
class Label;
}

class QHReadV6ViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHReadV6ViewController"; }

    std::shared_ptr<ui::Label> redPoint;
    std::vector<ui::ButtonPtr> titleBtns;
    ui::ViewPtr colorView;
    SwipePagerPtr pager;
    // The page screens, made when the tab is built; a class not registered leaves its page empty.
    std::vector<ui::ViewControllerPtr> containers;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }
    void checkMessageIsHaveNORead();
    void msgBtnClick();
    void commentBtnClick();
    void searchBtnClick();

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    core::Observer pushObserver_;
};
