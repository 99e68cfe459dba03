#pragma once
// The company chosen for the home, the plan books and the product library: the user default
// "Company_ChooseDict" {"c_id", "c_name"} and the broadcast "NSNotification_home_updateCompanyMessage"
// that keeps every screen showing it on the same company. Hosts write it after a grid choice and
// after a login, and reload from it on the broadcast.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

namespace chosen_company {

inline constexpr const char* kRecordKey = "Company_ChooseDict";
inline constexpr const char* kChangedNotification = "NSNotification_home_updateCompanyMessage";
inline constexpr const char* kNoCompany = "选择公司";

struct Company {
    int64_t id = 0;     // "c_id", a number or a numeric text; 0: none chosen
    std::string name;   // "c_name"
};
Company read();

// A company tapped in the grid: its "c_id" and "c_name" are written as texts, then the
// broadcast goes out (the host updates itself through it, like every other host).
void storeChoice(const Json& company);

// A login announcement: nothing for a login restored at start-up ("isLogOut" 1), and false;
// otherwise the logged-in user's company is written (the record is kept when nobody is logged
// in) and true: the host reloads. Nothing is posted.
bool storeLogin(const Json& announcement);

// What a host screen keeps for its life: the login announcement writes the record and reloads
// the host, the broadcast reloads it. `reload` runs on the main thread with the record's company.
class Host {
public:
    using Reload = std::function<void(const Company&)>;
    // `beforeLogin` runs first on every login announcement (the home reloads its banners).
    explicit Host(Reload reload, std::function<void(const Json&)> beforeLogin = {});

private:
    std::vector<core::Observer> observers_;
};

}  // namespace chosen_company
