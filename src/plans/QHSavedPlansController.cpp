#include "plans/QHSavedPlansController.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "platform/ui/Screen.h"

void QHSavedPlansController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    Options options;
    options.emptyRow = showsNoDataRow();
    options.deletingText = "正在删除...";
    buildTable({0, listTop, screen.width, screen.height - listTop}, options);
    loadNewTableData();
}

void QHSavedPlansController::requestPage(int64_t page) {
    track(sendPage(pageParameters(currentUser()->mustParameters(), page)));
}

void QHSavedPlansController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath& indexPath) {
    // The row stays until the server accepted; the list finds the record again by its identity
    // when the answer comes, wherever it stands by then.
    deleteItem(
        itemAt(indexPath.row), DeleteOrder::AfterAnswer,
        [this](const Json& record, DeleteReply reply) {
            sendDelete(
                record,
                guarded([this, reply](bool accepted, const std::optional<std::string>& tips) {
                    reply(accepted);
                    // A refused delete keeps its row: the record is still on the server.
                    if (!accepted) HdMsgBox::sharedInstance()->showHUDTextOnly(tips, 2, view());
                }),
                guarded([this, reply](bool, const std::optional<std::string>& message) {
                    reply(false);
                    showHttpRequestFailMessage(message);
                }));
        });
}
