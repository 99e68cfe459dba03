#pragma once
// "祝福贺卡": the server's greeting-card templates, three to a row, optionally narrowed by a care
// kind and a title; a card opens the card editor for the customer given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/ui/CollectionView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A card of the grid: its picture.
class QHGreetingCell : public ui::CollectionViewCell {
public:
    QHGreetingCell();
    const char* className() const override { return "QHGreetingCell"; }
    Json dict;
    std::shared_ptr<ui::ImageView> imgv;
    void updateData();
    void layoutSubviews() override;
};

class QHGreetingViewController : public QHBaseViewController,
                                 public QHScreenValues,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    const char* className() const override { return "QHGreetingViewController"; }

    // The customer the card is for, when known ("title" the recipient, "id" the customer).
    std::optional<Json> userDict;
    int64_t type_id = 0;
    std::string titleStr;

    Json dataArray = Json::array();
    std::shared_ptr<ui::CollectionView> collection;
    std::shared_ptr<ui::Label> remindLbl;
    Json dict = Json::object();

    // What the editor gets for a chosen card: the customer's keys with the card's over them,
    // except the recipient and the customer, which stay the customer's.
    static Json receiveDictFor(const std::optional<Json>& customer, const Json& card);

    void loadCardList();
    bool hasLoaded() const { return loaded_; }

    void viewDidLoad() override;
    // QHScreenValues: "userDict", "type_id", "titleStr".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::CollectionViewDataSource
    int64_t numberOfItems(ui::CollectionView& collectionView, int64_t section) override;
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    // ui::CollectionViewDelegate
    void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    bool loaded_ = false;
};
