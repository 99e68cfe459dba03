#pragma once
// The company list chooser ("公司列表"): insurance and agency companies on two pages under two
// tabs (taps and swipes turn them); a tapped company goes to the opener, then the chooser pops.
// Opened by class name (the opener through QHCompanyListDelegateTaker, screen value "action").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHHelper.h"
#include "foundation/SwipePager.h"
#include "plans/QHCompanyRowsController.h"
#include "shell/QHCompanyListViewControllerDelegate.h"

class QHCompanyListCategoryViewControllerDelegate {
public:
    virtual ~QHCompanyListCategoryViewControllerDelegate() = default;
    virtual void QHCompanyListCategoryViewControllerGetTheSelectedCompantMessage(const Json& company) = 0;
};

// One page of the chooser: the companies of one kind ("is_company" 1 insurance, 0 agency),
// loaded when the page is first shown.
class QHCompanyListCategoryViewController : public QHCompanyRowsController {
public:
    const char* className() const override { return "QHCompanyListCategoryViewController"; }
    int64_t is_company = 1;
    std::weak_ptr<QHCompanyListCategoryViewControllerDelegate> delegate;
    void viewDidLoad() override;

protected:
    Json parameters() const override;
    ui::Rect tableFrame() const override;
    void choose(const Json& company) override;
};

class QHCompanyListViewController : public QHBaseViewController,
                                    public QHScreenValues,
                                    public QHCompanyListDelegateTaker,
                                    public QHCompanyListCategoryViewControllerDelegate {
public:
    const char* className() const override { return "QHCompanyListViewController"; }

    std::weak_ptr<QHCompanyListViewControllerDelegate> delegate;
    // Kept for the opener; the chooser behaves the same whatever it holds.
    std::string action;
    std::vector<std::string> titleArray;
    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::View> underLineView;
    SwipePagerPtr pager;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }

    // QHScreenValues ("action")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHCompanyListDelegateTaker
    void setCompanyListDelegate(std::weak_ptr<QHCompanyListViewControllerDelegate> taken) override { delegate = taken; }
    // QHCompanyListCategoryViewControllerDelegate
    void QHCompanyListCategoryViewControllerGetTheSelectedCompantMessage(const Json& company) override;
    // ui::ViewController
    void viewDidLoad() override;
};
