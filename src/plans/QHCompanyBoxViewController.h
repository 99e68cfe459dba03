#pragma once
// The company grid: the companies the server offers for the home, the plan books and the
// product library, three a row, the chosen one marked; a tap dismisses the grid and then hands
// the company record to the opener. Opened by class name (screen value "defaultId", the opener
// through QHCompanyBoxDelegateTaker).
#include <cstdint>
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/CollectionView.h"
#include "shell/QHCompanyBoxViewControllerDelegate.h"

namespace ui {
class Button;
}

class QHCompanyBoxCell : public ui::CollectionViewCell {
public:
    QHCompanyBoxCell();
    const char* className() const override { return "QHCompanyBoxCell"; }
    std::shared_ptr<ui::Button> companyBtn;
    Json dict;
    void updateData();
    void layoutSubviews() override;
};

class QHCompanyBoxViewController : public QHBaseViewController,
                                   public QHScreenValues,
                                   public QHCompanyBoxDelegateTaker,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate {
public:
    const char* className() const override { return "QHCompanyBoxViewController"; }

    int64_t defaultId = 0;
    std::weak_ptr<QHCompanyBoxViewControllerDelegate> delegate;
    Json dataArray = Json::array();
    std::shared_ptr<ui::CollectionView> collection;

    void companyBtnClick(ui::Button& sender);
    // The nearest QHCompanyBoxCell around `view`; null when there is none.
    static std::shared_ptr<QHCompanyBoxCell> findCell(const ui::ViewPtr& view);

    // QHScreenValues ("defaultId")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHCompanyBoxDelegateTaker
    void setCompanyBoxDelegate(std::weak_ptr<QHCompanyBoxViewControllerDelegate> taken) override { delegate = taken; }
    // QHBaseViewController ("关闭")
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // ui::ViewController. Escape is 关闭, and 关闭 is marked as the screen's back, so the
    // window's back presses it too.
    void loadView() override;
    void viewDidLoad() override;
    // ui::CollectionViewDataSource
    int64_t numberOfItems(ui::CollectionView& collectionView, int64_t section) override;
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
};
