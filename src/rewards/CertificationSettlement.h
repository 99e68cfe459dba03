#pragma once
// Settling a paid certification with the server once nothing is left to pay outside (or the
// outside payment went through): the chosen red packets' ids go with it; with a receive
// dictionary (name and ID number from the fill-in page) it is the real-name certification,
// otherwise the activation paid from the balance, after which the stored balance, the account
// type and the screens watching them are brought up to date. Both end in a silent re-login; when
// the new login shows a membership level the navigation stack returns to its root.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Json.h"

class QHBaseViewController;

struct CertificationOrder {
    // The parameters of the settlement (a copy of the user's common parameters).
    Json parameters = Json::object();
    // The chosen red packets' "r_id"s joined by ",".
    std::string redIDstring;
    // {"name", "idcard"} or null.
    Json receiveDict;
    // What the balance pays, in cents.
    int64_t accountUseCents = 0;
};

// The request the settlement sends: its parameters and whether it is the real-name route.
struct CertificationRequest {
    Json parameters;
    bool realName = false;
};
CertificationRequest certificationRequest(const CertificationOrder& order);

// Sends the settlement with its HUDs in `screen`'s view; `answered` runs on the screen's answer
// (success or failure) while the screen lives.
void settleCertification(const CertificationOrder& order, const std::shared_ptr<QHBaseViewController>& screen,
                         std::function<void()> answered = {});

// The silent re-login after a settlement: posts "NSNotification_Mine_shimingrenzheng" and, half a
// second later, pops `screen`'s stack to its root when the new user's level is not 0.
void reloginAfterCertification(const std::shared_ptr<QHBaseViewController>& screen);
