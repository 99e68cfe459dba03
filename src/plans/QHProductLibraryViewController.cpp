/*
 * Supplies the request, cell, row height and tap action for a paged list of insurance products.
 * Answers go to the page blocks, and a tapped record is passed on whole to the product's web page.
 */
#include "plans/QHProductLibraryViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "plans/PlanSupport.h"
#include "shell/QHProductLibraryCell.h"
#include "foundation/QHHelper.h"

net::RequestHandle QHProductLibraryViewController::sendPage(const Json& parameters) {
    // The handle goes back to the caller, and the parameters are sent just as received.
    return HTTPManager::kvtInsurProduct(parameters, pageArrivedBlock(), pageFailedBlock());
}

ui::TableViewCellPtr QHProductLibraryViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHProductLibraryCell>(tableView.dequeueReusableCell("QHProductLibraryCell"));
    if (!cell) cell = std::make_shared<QHProductLibraryCell>(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

// Every row has the same height, so the record isn't looked at.
double QHProductLibraryViewController::recordHeight(const Json&) { return QHProductLibraryCell::cellForHeight(); }

void QHProductLibraryViewController::didSelectRecord(const Json& record) {
    QHHelper::pushScreenNamed("QHGetProductInfoWebViewController", navigationController(), {{"dict", record}, {"url", plans::textOf(record, "url")}});
}
