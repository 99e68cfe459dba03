#pragma once
// The team grids: "管理我的团队" (the leader's six features) and, in QHMyArchiveViewController,
// "我的业绩档案" (the agent's four). Both show tiles two to a row and push the tile's screen.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/CollectionView.h"

class QHMyTeamTileGridController : public QHBaseViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate {
public:
    // A tile: its record for the cell and the screen it opens (with the location page's kind
    // for the track tiles, 0 for others).
    struct Tile {
        Json record;
        std::string screen;
        int64_t mapType = 0;
    };

    std::shared_ptr<ui::CollectionView> myCollectionView;
    std::vector<Tile> tiles;

    // Pushes tile `index`'s screen, bottom bar hidden.
    void openTile(size_t index);

    void viewDidLoad() override;

    int64_t numberOfItems(ui::CollectionView&, int64_t) override { return int64_t(tiles.size()); }
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

protected:
    virtual std::vector<Tile> makeTiles() const = 0;
    virtual const char* gridTitle() const = 0;
};

class QHMyTeamManageController : public QHMyTeamTileGridController {
public:
    const char* className() const override { return "QHMyTeamManageController"; }
    // Back leaves the team home and the creation page too: to the menu "客户/团队管理" when it
    // is on the stack, else to the root.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

protected:
    std::vector<Tile> makeTiles() const override;
    const char* gridTitle() const override { return "管理我的团队"; }
};

class QHMyArchiveViewController : public QHMyTeamTileGridController {
public:
    const char* className() const override { return "QHMyArchiveViewController"; }
    Json dictionary = Json::object();
    void viewDidLoad() override;

protected:
    std::vector<Tile> makeTiles() const override;
    const char* gridTitle() const override { return "我的业绩档案"; }
};

namespace team {
// Applies a my_team answer's teams joined to the user's captainName (the last one wins).
void takeCaptain(const Json& teams);
}
