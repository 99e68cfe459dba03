#pragma once
// "我的", the fourth tab: the agent's header (avatar, name, membership icon, company), the
// balance, red-packet and shell counters, the unread badge of the message button and the menu
// into the account pages. Every figure comes from the current user or the message store.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CancelToken.h"
#include "platform/ui/TableView.h"

class LabValueButton;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHMineViewController : public QHBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMineViewController"; }

    std::shared_ptr<ui::Label> redPoint;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> levalIcon;
    std::shared_ptr<ui::Label> companyLabel;
    std::shared_ptr<LabValueButton> moneyBtn, redGoodsBtn, beiKeBtn;
    std::shared_ptr<ui::Button> messageBtn;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void loadTopView();
    void updateTopViewData();
    void checkMessageIsHaveNORead();
    // The membership icon's image name for a level (empty: no icon).
    static std::string levelIconName(int64_t agentLevel, const std::string& sEndDate);
    static std::string getIconImgNameWith(const ui::IndexPath& path);
    static std::string getLabelTextWith(const ui::IndexPath& path);
    std::string getValueLabelTextWith(const ui::IndexPath& path) const;

    void messageBtnClick();
    void personBtnClick();
    void moneyBtnClick();
    void redGoodsBtnClick();
    void beiKeBtnClick();
    void getNewAvatar(const Json& object);
    void getRedGoods();
    void activateSuccess();

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfSections(ui::TableView&) override { return 3; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t section) override;
    double heightForFooter(ui::TableView&, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void logEvent(const std::string& event);
    void push(const std::string& className);
    void drawRedGoods();
    std::vector<core::Observer> observers_;
    net::CancelToken avatarLoad_;  // the new avatar's file, decoding on a worker
};
