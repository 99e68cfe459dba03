/*
 * Pages through the user's earlier feedback: viewDidLoad takes the parameters, builds the table
 * and starts the load, requestPage asks for one page, and a row's cell and its height both come
 * from QHFeedBackListCell.
 */
#include "profile/QHFeedBackListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "platform/ui/Screen.h"
#include "profile/QHFeedbackViewController.h"
#include "shell/AppDelegate.h"

void QHFeedBackListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("反馈记录");
    auto delegate = sharedAppDelegate();
    // Without a delegate or a model the requests start from an empty object instead of null.
    dictionary = delegate && delegate->globalModel ? delegate->globalModel->mustParameters() : Json::object();
    const auto screen = ui::Screen::size();
    Options options;
    options.emptyRowFeedbackLink = false;
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    loadNewTableData();
}

void QHFeedBackListViewController::requestPage(int64_t page) {
    // The result replaces the dictionary, so a later request builds on the parameters of the one
    // before.
    dictionary = pageParameters(dictionary, page);
    track(HTTPManager::v6_myfeedback(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHFeedBackListViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHFeedBackListCell>(tableView.dequeueReusableCell(QHFeedBackListCell::kReuseIdentifier));
    if (!cell) cell = QHFeedBackListCell::make();
    cell->updateData(record);
    return cell;
}

double QHFeedBackListViewController::recordHeight(const Json& record) { return QHFeedBackListCell::cellForHeight(record); }
