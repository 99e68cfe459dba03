#include "team/QHMineMyTeamViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyTeamCollectionCells.h"
#include "team/QHMyTeamManageController.h"
#include "team/TeamSupport.h"

Json QHMineMyTeamViewController::defaultTiles() {
    return Json{{{"title", "我管理的团队"}, {"name", "Tallyo团队"}, {"isTeam", 0}, {"iconName", "\uE65E"}, {"bgColor", "e78a8a"}},
                {{"title", "我所在的团队"}, {"name", "Tallyo团队"}, {"isTeam", 0}, {"iconName", "\uE660"}, {"bgColor", "eeca4f"}}};
}

void QHMineMyTeamViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的团队");
    view()->setBackgroundColor(team::grey(245));
    dictionary = mustParameters();
    std::weak_ptr<QHMineMyTeamViewController> weak =
        std::static_pointer_cast<QHMineMyTeamViewController>(shared_from_this());
    // Every agent sees the same grid; a certification changes nothing on it.
    certificationObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_Mine_Certification", [weak](const core::Notification&) {
            auto screen = weak.lock();
            if (screen && screen->myCollectionView && !screen->myCollectionView->superview())
                screen->view()->addSubview(screen->myCollectionView);
        });
    reloadTeam();
}

void QHMineMyTeamViewController::reloadTeam() {
    baseDataArray = defaultTiles();
    dictionary["action"] = "my_team";
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMineMyTeamViewController> weak =
        std::static_pointer_cast<QHMineMyTeamViewController>(shared_from_this());
    team::load(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [weak](const Json& teams, const Json&) {
                   if (auto screen = weak.lock()) screen->takeTeams(teams);
               });
}

void QHMineMyTeamViewController::takeTeams(const Json& teams) {
    if (teams.is_array()) dataArray = teams;
    for (const auto& record : teams) {
        const int32_t flag = intValue(record, "is_incharge");
        if (flag != 0 && flag != 1) continue;
        Json& tile = baseDataArray[flag == 1 ? 0 : 1];
        tile["isTeam"] = 1;
        // A team without a name keeps the default line.
        if (auto name = strValue(record, "name")) tile["name"] = *name;
    }
    team::takeCaptain(teams);
    buildGrid();
}

void QHMineMyTeamViewController::buildGrid() {
    if (myCollectionView) myCollectionView->removeFromSuperview();
    const auto screen = ui::Screen::size();
    ui::CollectionViewFlowLayout layout;
    layout.itemSize = {screen.width / 2, 125};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    myCollectionView = std::make_shared<ui::CollectionView>(ui::Rect{0, 64, screen.width, screen.height - 64}, layout);
    myCollectionView->setBackgroundColor(ui::Color::clear());
    myCollectionView->setAlwaysBounceVertical(true);
    myCollectionView->registerCell(QHMyTeamCollectionCell::kReuseIdentifier, [] {
        return QHMyTeamCollectionCell::make({0, 0, ui::Screen::size().width / 2, 125});
    });
    auto self = std::static_pointer_cast<QHMineMyTeamViewController>(shared_from_this());
    myCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    myCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    view()->addSubview(myCollectionView);
    myCollectionView->reloadData();
}

void QHMineMyTeamViewController::myTeamCreatControllerRefresh() {
    if (myCollectionView) myCollectionView->removeFromSuperview();
    reloadTeam();
}

ui::CollectionViewCellPtr QHMineMyTeamViewController::cellForItem(ui::CollectionView& collectionView,
                                                                  const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamCollectionCell>(
        collectionView.dequeueReusableCell(QHMyTeamCollectionCell::kReuseIdentifier, path));
    if (cell && path.item() >= 0 && size_t(path.item()) < baseDataArray.size()) cell->updateData(baseDataArray[size_t(path.item())]);
    return cell;
}

void QHMineMyTeamViewController::didSelectItem(ui::CollectionView&, const ui::IndexPath& path) {
    auto navigation = navigationController();
    if (!navigation || path.item() < 0 || size_t(path.item()) >= baseDataArray.size()) return;
    ui::ViewControllerPtr next;
    if (path.item() == 0 && intValue(baseDataArray[0], "isTeam") == 1) {
        next = std::make_shared<QHMyTeamManageController>();
    } else if (path.item() == 0) {
        auto create = std::make_shared<QHMyTeamCreatController>();
        create->delegate = std::static_pointer_cast<QHMyTeamCreatControllerDelegate>(
            std::static_pointer_cast<QHMineMyTeamViewController>(shared_from_this()));
        next = create;
    } else {
        next = ui::ScreenRegistry::shared().make("QHMyTeamCheckController");
    }
    if (!next) return;
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}
