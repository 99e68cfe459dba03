#pragma once
// "我的团队": the team the agent leads and the team the agent belongs to, as two tiles; the
// first opens the management grid (or the creation page when the agent leads none), the second
// the members of the team the agent belongs to.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "team/QHMyTeamCreatController.h"

class QHMineMyTeamViewController : public QHBaseViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate,
                                   public QHMyTeamCreatControllerDelegate {
public:
    const char* className() const override { return "QHMineMyTeamViewController"; }

    Json dictionary = Json::object();
    Json dataArray = Json::array();      // the last answer
    Json baseDataArray = Json::array();  // the two tile records
    std::shared_ptr<ui::CollectionView> myCollectionView;

    // The two tiles as every load starts them.
    static Json defaultTiles();
    void reloadTeam();
    // Applies a my_team answer to the tiles (and captainName) and builds the grid.
    void takeTeams(const Json& teams);
    void myTeamCreatControllerRefresh() override;

    void viewDidLoad() override;

    int64_t numberOfItems(ui::CollectionView&, int64_t) override { return int64_t(baseDataArray.size()); }
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    void buildGrid();
    core::Observer certificationObserver_;
};
