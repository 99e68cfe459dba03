#pragma once
// The middle of the proposal road: creates the proposal on the server when it opens, lets the
// agent dress it (name, theme, content blocks, features, video), saves the edits and opens the
// finished page; "条款对比" opens the clause comparison.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "plans/QHPlanEditContentController.h"
#include "plans/QHPlanEditThemeBgViewControllerDelegate.h"
#include "plans/QHPlanPicChooseViewControllerDelegate.h"
#include "plans/QHPlanVideoChooseViewControllerDelegate.h"

class QHPlanPreviewEditorViewController : public QHBaseViewController,
                                          public QHScreenValues,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public QHPlanEditContentControllerDelegate,
                                          public QHPlanEditThemeBgViewControllerDelegate,
                                          public QHPlanPicChooseViewControllerDelegate,
                                          public QHPlanVideoChooseViewControllerDelegate {
public:
    const char* className() const override { return "QHPlanPreviewEditorViewController"; }

    // Set by the clause form.
    Json planPersonDict = Json::object();
    Json planDictArray = Json::array();
    Json selectClauses = Json::array();
    // The chain's parameters (the user's set with "type", "companyId" and "clauseid") the
    // creation request starts from; the user's set when empty.
    Json chainParameters = Json::object();

    // The creation answer's data; the blocks being edited; the edit record "生成计划书" sends.
    Json dataDic = Json::object();
    Json contentArray = Json::array();
    Json dictionary = Json::object();
    // 0: the features text; n ≥ 1: content block n − 1.
    int64_t contentSelectIndex = 0;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> expressButton;
    std::shared_ptr<ui::Button> contrastButton;

    // The theme name of a colour number ("宁静蓝" for numbers outside the four).
    static std::string themeName(int64_t colorStyle);

    void initDictionary();
    // Whether the server has created the proposal (its answer carried a "planid").
    bool hasProposal() const;
    bool isSaving() const { return saving_; }

    void titleBtnClick(ui::Button& sender);
    void themeBgEditBtnClick();
    void InformationdetailBtnClick();
    void contentEditorBtnClick(int64_t tag);
    void contentPictureBtnBtnClick(int64_t tag);
    void featureEditorBtnClick();
    void videoUrladdBtnClick();
    void expressBtnClick();
    void contrastBtnClick();

    // Delegate answers of the content editor and the choosers.
    void planEditContentControllerContent(const std::string& content) override;
    void planEditThemeBgViewControllerUpdataSelectColorNum(int64_t colorNum, const std::string& picUrl) override;
    void planPicChooseViewControllerPicUrl(const std::string& picUrl) override;
    void planVideoChooseViewControllerVideoUrl(const std::string& videoUrl, const std::string& title) override;

    // QHScreenValues: "planPersonDict", "planDictArray", "selectClauses".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;

private:
    void sendCreation();
    void writeContent();
    std::string planidText() const;

    bool saving_ = false;
    // What a tap on the bottom buttons says while there is no proposal: the creation is under
    // way, or why it failed.
    std::string noProposalReason_ = "计划书正在生成，请稍候";
};
