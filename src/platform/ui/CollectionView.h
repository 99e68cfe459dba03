#pragma once
// A grid of items in sections laid out by a flow layout (items in lines, lines in sections,
// optional section headers and footers); only items on screen have cells, reused by identifier.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

// A reusable view of a collection: section headers and footers.
class CollectionReusableView : public View {
public:
    CollectionReusableView() = default;
    explicit CollectionReusableView(const Rect& frame) : View(frame) {}
    const char* className() const override { return "UICollectionReusableView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the collection hands the view out again.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
    std::string kind_;  // the supplementary kind; empty for cells
};

// One item: a content view screens fill, selection and highlight.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    const char* className() const override { return "UICollectionViewCell"; }
    const ViewPtr& contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    void prepareForReuse() override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    ViewPtr contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;
using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class ScrollDirection { Vertical, Horizontal };

// The flow layout's values; the delegate may give them per section or per item instead.
struct CollectionViewFlowLayout {
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    // Headers and footers run across the collection: only the height counts when scrolling
    // vertically, only the width when scrolling horizontally. Zero shows none.
    Size headerReferenceSize;
    Size footerReferenceSize;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int64_t numberOfSections(CollectionView& collectionView) { return 1; }
    virtual int64_t numberOfItems(CollectionView& collectionView, int64_t section) = 0;
    // Usually dequeueReusableCell with a registered identifier.
    virtual CollectionViewCellPtr cellForItem(CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // A section header or footer (`kind`), usually from dequeueReusableSupplementaryView.
    virtual CollectionReusableViewPtr viewForSupplementaryElement(CollectionView& collectionView,
                                                                  const std::string& kind, const IndexPath& indexPath) {
        return nullptr;
    }
};

// Taps and the flow layout's per-section and per-item answers. Every method is optional; the
// defaults read the layout.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldSelectItem(CollectionView& collectionView, const IndexPath& indexPath) { return true; }
    virtual void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void didDeselectItem(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath) {}
    virtual Size sizeForItem(CollectionView& collectionView, const IndexPath& indexPath);
    virtual EdgeInsets insetForSection(CollectionView& collectionView, int64_t section);
    virtual double minimumLineSpacing(CollectionView& collectionView, int64_t section);
    virtual double minimumInteritemSpacing(CollectionView& collectionView, int64_t section);
    virtual Size referenceSizeForHeader(CollectionView& collectionView, int64_t section);
    virtual Size referenceSizeForFooter(CollectionView& collectionView, int64_t section);
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<CollectionViewCellPtr()>;
    using ViewFactory = std::function<CollectionReusableViewPtr()>;

    CollectionView(const Rect& frame, CollectionViewFlowLayout layout);
    ~CollectionView() override;

    const char* className() const override { return "UICollectionView"; }

    const CollectionViewFlowLayout& layout() const { return layout_; }
    void setLayout(const CollectionViewFlowLayout& layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // --- Reuse. Cells and supplementary views come from registered factories.
    void registerCell(const std::string& identifier, CellFactory factory);
    void registerSupplementaryView(const std::string& kind, const std::string& identifier, ViewFactory factory);
    // A free cell of that identifier, or a new one from its factory (a plain cell when none
    // is registered).
    CollectionViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    CollectionReusableViewPtr dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                               const IndexPath& indexPath);

    // --- Data.
    void reloadData();
    int64_t numberOfSections();
    int64_t numberOfItems(int64_t section);

    // --- Geometry (content coordinates).
    // The frame the layout gives an item, or nothing for an item that does not exist.
    std::optional<Rect> frameForItem(const IndexPath& indexPath);
    std::optional<Rect> frameForSupplementaryView(const std::string& kind, int64_t section);
    std::optional<IndexPath> indexPathForItem(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    CollectionViewCellPtr cellForItem(const IndexPath& indexPath);
    std::vector<CollectionViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    CollectionReusableViewPtr supplementaryView(const std::string& kind, int64_t section);
    void scrollToItem(const IndexPath& indexPath, bool animated);

    // --- Selection.
    const std::vector<IndexPath>& indexPathsForSelectedItems() const { return selected_; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    void selectItem(const IndexPath& indexPath, bool animated);
    void deselectItem(const IndexPath& indexPath, bool animated);
    // What a finger lifting on an item does: ask, select, tell the delegate.
    void tapItem(const IndexPath& indexPath);

    uint64_t cellRequestCount() const { return cellRequests_; }

    // View.
    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;
    void contentGeometryDidChange() override;
    void touchTapped(Point down, Point up) override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    struct SectionLayout {
        std::vector<Rect> items;
        Rect header;  // empty when none
        Rect footer;
        Rect extent;  // the whole section, header to footer
    };
    using SupplementaryKey = std::pair<std::string, int64_t>;

    void ensureData();
    void computeLayout();
    void layoutContent();
    bool valid(const IndexPath& path) const;
    void enqueueCell(const CollectionViewCellPtr& cell);
    void enqueueView(const CollectionReusableViewPtr& view);

    CollectionViewFlowLayout layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::unordered_map<std::string, CellFactory> cellFactories_;
    std::map<std::pair<std::string, std::string>, ViewFactory> viewFactories_;
    std::unordered_map<std::string, std::vector<CollectionViewCellPtr>> cellPool_;
    std::map<std::pair<std::string, std::string>, std::vector<CollectionReusableViewPtr>> viewPool_;
    bool needsReload_ = true;
    bool laying_ = false;
    std::vector<SectionLayout> sections_;
    std::map<IndexPath, CollectionViewCellPtr> visible_;
    std::map<SupplementaryKey, CollectionReusableViewPtr> visibleViews_;
    std::vector<IndexPath> selected_;
    bool allowsSelection_ = true;
    uint64_t cellRequests_ = 0;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
