#pragma once
// Keeps the logged-in user on the device, as the one row of the "User" entity, so the app
// starts logged in without asking the server.
#include <string>

#include "foundation/GlobalModel.h"
#include "platform/core/Json.h"
#include "platform/store/RecordStore.h"

class UserDAO {
public:
    // The "User" entity: 46 optional attributes.
    static const store::Entity& entity();

    // Stores the login answer's data as the user record, replacing any earlier one, so a
    // restore always gives the last login.
    static void saveUser(const Json& answer);
    // A new model holding the stored record; the empty model when there is none.
    static GlobalModelPtr getGlobalModel();
    // Writes `value` into `column` of the current user's record; an empty value changes
    // nothing. Number columns take the text's leading integer.
    static void changeValue(const std::string& value, const std::string& column);
    // Deletes the record, makes the empty model current and forgets the saved login answer.
    static void clearGlobalModel();
};
