#pragma once
// What the phone-contact picker (opened by class name) hands back to the screen that opened it,
// and how that screen hands itself over: the customer list and the team pages import contacts
// through it. The numbers to leave out go in as the screen value "memberArray".
#include <memory>

#include "platform/core/Json.h"

class QHMyTeamAddressBookControllerDelegate {
public:
    virtual ~QHMyTeamAddressBookControllerDelegate() = default;
    // The marked contacts, each {"name", "phone" (array of mobile numbers), "avatar", "static"}.
    virtual void myTeamAddressBookControllerrRefresh(const Json& contacts) {}
};

// The picker takes the opener as its delegate through this.
class QHMyTeamAddressBookDelegateTaker {
public:
    virtual ~QHMyTeamAddressBookDelegateTaker() = default;
    virtual void setAddressBookDelegate(std::weak_ptr<QHMyTeamAddressBookControllerDelegate> delegate) = 0;
};
