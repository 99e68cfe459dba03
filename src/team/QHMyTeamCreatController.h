#pragma once
// "设置团队名称": an agent who leads no team names the one they found; "保 存" sends add_team,
// tells the opener and opens the team management menu.
#include <memory>

#include "foundation/QHBaseViewController.h"

namespace ui {
class TextField;
}

class QHMyTeamCreatControllerDelegate {
public:
    virtual ~QHMyTeamCreatControllerDelegate() = default;
    virtual void myTeamCreatControllerRefresh() {}
};

class QHMyTeamCreatController : public QHBaseViewController {
public:
    const char* className() const override { return "QHMyTeamCreatController"; }

    std::weak_ptr<QHMyTeamCreatControllerDelegate> delegate;
    Json dictionary = Json::object();
    ui::ViewPtr bgView;
    std::shared_ptr<ui::TextField> nameTF;
    std::shared_ptr<ui::Button> saveBtn;

    void saveBtnClick();
    void viewDidLoad() override;

private:
    bool saving_ = false;
};
