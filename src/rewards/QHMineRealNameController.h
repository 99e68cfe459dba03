#pragma once
// "实名认证" from the member level page: the server verifies the real name and ID number and
// reports whether the practising certificate is associated; an agent whose certificate is not
// can ask for it to be associated again. Every attempt ends in a silent re-login.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHMineRealNameController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate {
public:
    static constexpr int64_t kNameTag = 100;
    static constexpr int64_t kIdTag = 101;
    const char* className() const override { return "QHMineRealNameController"; }

    // What the server's answers said ("realname_cert_status", "circ_cert_status", "name",
    // "bizlicense"…), shown on the page; never sent back.
    Json dictionary = Json::object();
    // What the agent typed.
    std::string typedName;
    std::string typedIdcard;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> yanzhengBtn;

    bool isVerified() const;
    bool isAssociated() const;
    // The parameters of a verification: the common ones, the name and the ID number.
    Json verificationParameters() const;

    void checkShiming();
    void requestsShiming();
    void yanzhengBtnClick();
    void getTextFieldText(const core::Notification& note);

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 2; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 10; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    void viewDidLoad() override;

private:
    void merge(const Json& data);
    std::vector<std::weak_ptr<ui::TextField>> fields_;
    core::Observer textObserver_;
};
