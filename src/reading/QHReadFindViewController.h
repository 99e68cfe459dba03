#pragma once
// Discovery of the older branch ("发现"): the type buttons "图文" and "视频" that open the category
// page, and under "推荐小编" a grid of recommended editors that open the editor page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/CollectionView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// An editor's circular avatar over the name.
class QHReadEditorCell : public ui::CollectionViewCell {
public:
    QHReadEditorCell();
    const char* className() const override { return "QHReadEditorCell"; }
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> nameLabel;
    void updateDataWithItems(const Json& items, int64_t item);
};

class QHReadFindViewController : public QHBaseViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    const char* className() const override { return "QHReadFindViewController"; }

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::CollectionView>& collection() const { return collection_; }
    // The width of a grid item (three to a row).
    static double itemWidth();

    // A type button by tag (999 picture-and-text, 1000 video).
    void typeButtonClick(int64_t tag);

    // ui::CollectionViewDataSource
    int64_t numberOfItems(ui::CollectionView& collectionView, int64_t section) override;
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    ui::CollectionReusableViewPtr viewForSupplementaryElement(ui::CollectionView& collectionView, const std::string& kind,
                                                              const ui::IndexPath& indexPath) override;
    // ui::CollectionViewDelegate
    void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void loadAuthorList(int64_t page);
    void fillHeader(ui::View& header);

    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::CollectionView> collection_;
};
