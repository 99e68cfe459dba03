#pragma once
// The theme background chooser ("主题背景选择"): four theme colours and the library's theme
// pictures (plus the agent's own, through the picture chooser); "确 定" hands the colour number
// and the picture's address back. Opened by class name (screen values "planid",
// "selectColorNum", "selectPicUrl"; the opener through QHPlanEditThemeBgDelegateTaker).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/CollectionView.h"
#include "plans/QHPlanEditThemeBgViewControllerDelegate.h"
#include "plans/QHPlanPicChooseViewControllerDelegate.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHPlanCollectionReusableView : public ui::CollectionReusableView {
public:
    QHPlanCollectionReusableView();
    const char* className() const override { return "QHPlanCollectionReusableView"; }
    std::shared_ptr<ui::Label> titleLabel;
    void updataTitle(const std::string& title);
};

class QHPlanThemeColorCollectionViewCell : public ui::CollectionViewCell {
public:
    QHPlanThemeColorCollectionViewCell();
    const char* className() const override { return "QHPlanThemeColorCollectionViewCell"; }
    // The text and colour of a colour number ("宁静蓝" for numbers outside 0 to 3).
    static std::string colorName(int64_t number);
    std::shared_ptr<ui::Label> colorLabel;
    std::shared_ptr<ui::ImageView> selectImg;
    void updateData(int64_t number, bool selected);
};

class QHPlanThemeCollectionViewCell : public ui::CollectionViewCell {
public:
    QHPlanThemeCollectionViewCell();
    const char* className() const override { return "QHPlanThemeCollectionViewCell"; }
    std::shared_ptr<ui::ImageView> pictureImg;
    std::shared_ptr<ui::ImageView> selectImg;
    void updateData(const std::string& thumbnail, bool selected, bool last);
};

class QHPlanEditThemeBgViewController : public QHBaseViewController,
                                        public QHScreenValues,
                                        public QHPlanEditThemeBgDelegateTaker,
                                        public QHPlanPicChooseViewControllerDelegate,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegate {
public:
    const char* className() const override { return "QHPlanEditThemeBgViewController"; }

    std::string planid;
    int64_t selectColorNum = 0;
    std::string selectPicUrl;
    std::weak_ptr<QHPlanEditThemeBgViewControllerDelegate> delegate;
    Json dictionary = Json::object();
    Json pictureArray = Json::array();
    int64_t selectPicNum = -1;
    std::shared_ptr<ui::CollectionView> myCollectionView;

    // The picture address "确 定" hands back now ("" when none is marked).
    std::string chosenPicture() const;
    void okBtnClick();

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHPlanEditThemeBgDelegateTaker
    void setPlanEditThemeBgDelegate(std::weak_ptr<QHPlanEditThemeBgViewControllerDelegate> taken) override { delegate = taken; }
    // QHPlanPicChooseViewControllerDelegate: an own picture.
    void planPicChooseViewControllerPicUrl(const std::string& picUrl) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // ui::CollectionViewDataSource
    int64_t numberOfSections(ui::CollectionView& collectionView) override { return 2; }
    int64_t numberOfItems(ui::CollectionView& collectionView, int64_t section) override;
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    ui::CollectionReusableViewPtr viewForSupplementaryElement(ui::CollectionView& collectionView, const std::string& kind,
                                                              const ui::IndexPath& indexPath) override;
    // ui::CollectionViewDelegate
    void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    ui::Size sizeForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    ui::EdgeInsets insetForSection(ui::CollectionView& collectionView, int64_t section) override { return {5, 5, 5, 5}; }
    ui::Size referenceSizeForHeader(ui::CollectionView& collectionView, int64_t section) override;

private:
    void markThemePicture();
};
