/*
 * Shows a two-column grid of feature tiles and pushes the screen of the tapped one. The base
 * controller builds the grid once on load from the list its subclass returns, and that list then
 * serves the cells and the taps by the same index. Tiles with a map type open the web map page;
 * the others are created by name through the screen registry. One subclass also redirects its back
 * button, the other sends a my_team request whose answer only updates the captain's name in the
 * global model.
 */
#include "team/QHMyTeamManageController.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyTeamCollectionCells.h"
#include "team/TeamSupport.h"
#include "web/QHMapWebViewController.h"

namespace {

// Builds the record a grid cell is filled from. Braced pairs that each start with a string become
// one JSON object, so the cell finds its values by key.
Json tile(const char* title, const char* detail, const char* glyph, const char* colour) {
    return {{"title", title}, {"detail", detail}, {"iconName", glyph}, {"bgColor", colour}};
}

// The tiles both grids share.
const Json kPlans = tile("工作计划", "明确团队规划", "\uE658", "9dd9e9");
const Json kReports = tile("工作总结", "了解业绩动态", "\uE659", "f1ca50");
const Json kFigures = tile("业绩数据", "数据清晰呈现", "\uE653", "eaa671");
const Json kTracks = tile("行动轨迹", "轨迹一目了然", "\uE654", "a894e3");

}  // namespace

// The tile list has to be filled before reloadData, since the item count is read from it. Each
// item is exactly half the screen wide with no spacing, so two fill a row: a 390-point screen
// gives 195 each. The grid starts at y 64 and loses the same 64 in height, which keeps its bottom
// on the screen's edge.
void QHMyTeamTileGridController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(gridTitle());
    view()->setBackgroundColor(team::grey(245));
    tiles = makeTiles();
    const auto screen = ui::Screen::size();
    ui::CollectionViewFlowLayout layout;
    layout.itemSize = {screen.width / 2, 80};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    myCollectionView = std::make_shared<ui::CollectionView>(ui::Rect{0, 64, screen.width, screen.height - 64}, layout);
    myCollectionView->setBackgroundColor(ui::Color::clear());
    myCollectionView->setAlwaysBounceVertical(true);
    myCollectionView->registerCell(QHMyTeamAndArchiveCollectionViewCell::kReuseIdentifier, [] {
        return QHMyTeamAndArchiveCollectionViewCell::make({0, 0, ui::Screen::size().width / 2, 80});
    });
    auto self = std::static_pointer_cast<QHMyTeamTileGridController>(shared_from_this());
    myCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    myCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    view()->addSubview(myCollectionView);
    myCollectionView->reloadData();
}

ui::CollectionViewCellPtr QHMyTeamTileGridController::cellForItem(ui::CollectionView& collectionView,
                                                                  const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamAndArchiveCollectionViewCell>(
        collectionView.dequeueReusableCell(QHMyTeamAndArchiveCollectionViewCell::kReuseIdentifier, path));
    // The range test comes before the lookup, so an item outside the list leaves its cell unfilled
    // instead of reading past the end.
    if (cell && path.item() >= 0 && size_t(path.item()) < tiles.size()) cell->updateData(tiles[size_t(path.item())].record);
    return cell;
}

void QHMyTeamTileGridController::didSelectItem(ui::CollectionView&, const ui::IndexPath& path) {
    if (path.item() >= 0) openTile(size_t(path.item()));
}

void QHMyTeamTileGridController::openTile(size_t index) {
    auto navigation = navigationController();
    if (!navigation || index >= tiles.size()) return;
    const Tile& chosen = tiles[index];
    ui::ViewControllerPtr next;
    // The map page needs its type set before it is pushed, so it is constructed directly here
    // instead of through the registry.
    if (chosen.mapType != 0) {
        auto map = std::make_shared<QHMapWebViewController>();
        map->type = chosen.mapType;
        next = map;
    } else {
        next = ui::ScreenRegistry::shared().make(chosen.screen);
    }
    // A name the registry yields no screen for ends here: the tap does nothing.
    if (!next) return;
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}

// The order here is the order on screen, left to right and then down. A tile without a third value
// keeps mapType 0 and so opens by its screen name; the track tile gives 3 and takes the map route
// in openTile.
std::vector<QHMyTeamTileGridController::Tile> QHMyTeamManageController::makeTiles() const {
    return {{tile("团队成员", "关注我的伙伴", "\uE65C", "e88a89"), "QHMyTeamManageMemberController"},
            {kPlans, "QHMyTeamJobPlanController"},
            {kReports, "QHMyTeamJobReportController"},
            {kFigures, "QHMyTeamDataAndResultController"},
            {tile("任务公告", "一键发布任务", "\uE65A", "afd86e"), "QHMyTeamTaskController"},
            {kTracks, "QHMapWebViewController", 3}};
}

void QHMyTeamManageController::navigationBarLeftButtonPressed(ui::Control*) {
    auto navigation = navigationController();
    if (!navigation) return;
    // Looks for the menu by the text of its class name, so its header isn't needed here. The
    // return after the pop matters: without it the pop to the root would follow.
    for (const auto& screen : navigation->viewControllers())
        if (std::string(screen->className()) == "QHCustomerTeamManageController") {
            navigation->popToViewController(screen, true);
            return;
        }
    navigation->popToRootViewController(true);
}

void QHMyArchiveViewController::viewDidLoad() {
    QHMyTeamTileGridController::viewDidLoad();
    // Starts from fresh common parameters; the action is added afterwards because this assignment
    // replaces the whole dictionary.
    dictionary = mustParameters();
    dictionary["action"] = "my_team";
    // No spinner: the tiles work before the answer and without it.
    team::load(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [](const Json& teams, const Json&) { team::takeCaptain(teams); });
}

std::vector<QHMyTeamTileGridController::Tile> QHMyArchiveViewController::makeTiles() const {
    return {{kPlans, "QHMyArchiveJobPlanController"},
            {kReports, "QHMyArchiveJobReportController"},
            {kFigures, "QHMyArchDataAndResultController"},
            {kTracks, "QHMapWebViewController", 2}};
}

namespace team {
// Goes through the whole list without stopping, so with is_incharge 1, 0, 0 and founders A, B, C
// the name ends as C. A matching team without a founder sets an empty name, while a list with no
// match leaves the earlier name alone.
void takeCaptain(const Json& teams) {
    auto delegate = sharedAppDelegateBase();
    if (!delegate || !delegate->globalModel || !teams.is_array()) return;
    for (const auto& record : teams)
        if (intValue(record, "is_incharge") == 0) delegate->globalModel->captainName = strValue(record, "founder").value_or("");
}
}  // namespace team
