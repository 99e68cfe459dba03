// GlobalModel's services that do not depend on the logged-in user.
#include <nlohmann/json.hpp>

#include "foundation/Contacts.h"
#include "foundation/DeviceFacts.h"
#include "foundation/GlobalModel.h"
#include "foundation/InputChecks.h"
#include "platform/net/Reachability.h"

// The leading `::` is what makes these forwarders work: inside the class a plain deviceString()
// would find the member first and call itself without end. The same holds for the other pairs that
// share a name, so keep the qualifier when adding one.
std::string GlobalModel::deviceString() { return ::deviceString(); }
bool GlobalModel::checkPhone(const std::string& text) { return ::checkPhone(text); }
bool GlobalModel::checkPassWordLength(const std::string& text) { return ::checkPassWordLength(text); }
bool GlobalModel::checkIDCard(const std::string& text) { return ::checkIDCard(text); }
bool GlobalModel::isOpenSystemMessageSound() { return ::isOpenSystemMessageSound(); }
void GlobalModel::setOpenSystemMessageSound(bool on) { ::setOpenSystemMessageSound(on); }
bool GlobalModel::isOpenSystemMessageVibrate() { return ::isOpenSystemMessageVibrate(); }
void GlobalModel::setOpenSystemMessageVibrate(bool on) { ::setOpenSystemMessageVibrate(on); }
std::vector<std::string> GlobalModel::getLoadingAdList() { return ::getLoadingAdList(); }
std::optional<std::string> GlobalModel::getTheAdImageToShow() { return ::getTheAdImageToShow(); }
// The text comes from net::Reachability, not from a global function of the same name, and nothing
// is kept here between calls.
std::string GlobalModel::getNetWorkType() { return net::Reachability::currentNetworkTypeText(); }
// Const because the lookup touches no member of the model.
bool GlobalModel::isCanVisitAddressBook() const { return ::isCanVisitAddressBook(); }
Json GlobalModel::getPersonItemByPhone(const std::string& phone) const { return ::getPersonItemByPhone(phone); }
Json GlobalModel::getPersonItem() const { return ::getPersonItem(); }
