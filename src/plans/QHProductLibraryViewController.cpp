#include "plans/QHProductLibraryViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "plans/PlanSupport.h"
#include "shell/QHProductLibraryCell.h"
#include "foundation/QHHelper.h"

void QHProductLibraryViewController::sendPage(const Json& parameters, Done done, Fail fail) {
    (void)HTTPManager::kvtInsurProduct(
        parameters, [done](bool, const api::Message&, const Json& data) { done(data); },
        [fail](bool shown, const api::Message& message) { fail(shown, message); });
}

ui::TableViewCellPtr QHProductLibraryViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHProductLibraryCell>(tableView.dequeueReusableCell("QHProductLibraryCell"));
    if (!cell) cell = std::make_shared<QHProductLibraryCell>(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

double QHProductLibraryViewController::recordHeight() const { return QHProductLibraryCell::cellForHeight(); }

void QHProductLibraryViewController::openRecord(const Json& record) {
    QHHelper::pushScreenNamed("QHGetProductInfoWebViewController", navigationController(), {{"dict", record}, {"url", plans::textOf(record, "url")}});
}
