#pragma once
// "个人设置": the agent's profile, each field sent to the server on its own as soon as it is
// edited and stored in the user record once accepted.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "profile/QHChangePhoneView.h"
#include "shell/QHCompanyListViewControllerDelegate.h"

class QHMineSettingViewController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public QHCompanyListViewControllerDelegate,
                                    public QHChangePhoneViewDelegate {
public:
    const char* className() const override { return "QHMineSettingViewController"; }

    // The parameters of the request being sent; refilled from the user's set for every request.
    Json dictionary = Json::object();
    bool isChangeAvatar = false;
    ui::ImagePtr avatarImg;
    std::shared_ptr<ui::TableView> table;

    // "******" over six characters of an ID number, from 10 in an 18-character number, else
    // from 7; a short number is masked within its own length.
    static std::string maskedIDCard(const std::string& personid);
    std::string getCellTitleAtIndexPath(const ui::IndexPath& path) const;
    std::string getCellValueAtIndexPath(const ui::IndexPath& path) const;
    // True when the text holds a character between U+4E00 and U+9FFF (exclusive).
    static bool IsChinese(const std::string& text);

    void viewDidLoad() override;
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;
    void getTheSelectedCompantMessage(const Json& company) override;
    // The region picker's announcement; only a pick this page started is taken.
    void getCityMessage(const Json& region);
    void actionBtnClick();

    int64_t numberOfSections(ui::TableView&) override { return 2; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override { return section == 0 ? 4 : 6; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(ui::TableView&, int64_t section) override { return section == 0 ? 5 : 0.01; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

    std::shared_ptr<QHChangePhoneView> changePhoneView;

    // QHChangePhoneViewDelegate
    void changePhoneViewShouldMove(double distance) override;
    void changePhoneViewShouldRestore() override;
    void didSubmitChangePhoneView(const std::string& phone, const std::string& code, int64_t type) override;
    void dismissChangePhoneView() override;

private:
    void refillDictionary();
    void sendChange(const std::string& storeKey, const std::string& storeValue, bool nameChange);
    void showEditor(int64_t tag, const std::string& title, std::vector<std::string> buttons,
                    const std::optional<std::string>& fieldText = std::nullopt,
                    ui::KeyboardType keyboard = ui::KeyboardType::Default);
    std::weak_ptr<QHMineSettingViewController> weakSelf();
    bool regionPickStarted_ = false;
    int32_t addRessLevelBefore_ = 0;
    std::vector<core::Observer> observers_;
};
