#pragma once
// "认证升级": a two-page pager ("付费认证", the privileges page, and "钻石介绍", the diamond
// advisor service), the privileges page itself, and the fill-in page that hands a real name and
// ID number to the paid certification page.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

class QHAuthenUpgrateViewController : public QHBaseViewController {
public:
    static constexpr double kMarkWidth = 72.5;
    const char* className() const override { return "QHAuthenUpgrateViewController"; }

    std::vector<ui::ButtonPtr> titleBtns;
    ui::ViewPtr colorView;
    SwipePagerPtr pager;
    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }

    void viewDidLoad() override;
};

class QHNormalUserViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHNormalUserViewController"; }

    // 0 never bought, 1 running, 2 near its end, 3 lapsed.
    static int64_t authTypeFor(int64_t isWillOver, int64_t userlevel);

    int64_t authType = 0;
    std::shared_ptr<ui::Label> headingLabel;
    std::shared_ptr<ui::Label> expiryLabel;
    std::shared_ptr<ui::Button> authenBtn;

    void authenBtnClick();
    void viewDidLoad() override;
};

class QHFillInInfoViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHFillInInfoViewController"; }

    std::shared_ptr<ui::TextField> nameTF;
    std::shared_ptr<ui::TextField> IDCodeTF;
    std::shared_ptr<ui::Button> nextBtn;

    void nextBtnClick();
    void viewDidLoad() override;
};
