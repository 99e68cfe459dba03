#pragma once
// The tiles of the team menus: QHMyTeamAndArchiveCollectionViewCell (icon disc at the left,
// title and detail beside it; the management and archive menus) and QHMyTeamCollectionCell
// (everything centred; the my-team page). Each draws one dictionary: "iconName" (a glyph of the
// icon font), "bgColor" (the disc, a hex text), "title", and "detail" or "name".
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/CollectionView.h"

namespace ui {
class Label;
}

class QHMyTeamAndArchiveCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamAndArchiveCollectionViewCell";
    static std::shared_ptr<QHMyTeamAndArchiveCollectionViewCell> make(const ui::Rect& frame);
    const char* className() const override { return "QHMyTeamAndArchiveCollectionViewCell"; }
    void updateData(const Json& tile);
    std::shared_ptr<ui::Label> iconLabel, titleLabel, detailLabel;
    explicit QHMyTeamAndArchiveCollectionViewCell(const ui::Rect& frame);
};

class QHMyTeamCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamCollectionCell";
    static std::shared_ptr<QHMyTeamCollectionCell> make(const ui::Rect& frame);
    const char* className() const override { return "QHMyTeamCollectionCell"; }
    void updateData(const Json& tile);
    std::shared_ptr<ui::Label> iconLabel, titleLabel, detailLabel;
    explicit QHMyTeamCollectionCell(const ui::Rect& frame);
};
