/*
 * Brackets a temporary change of the current user's shareModel, with found_ serving as both saved
 * value and held flag.
 */
#include "foundation/ShareKindHold.h"

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"

void ShareKindHold::hold(int32_t kind) {
    auto user = currentUser();
    // Starting from 2, hold(5), hold(7) and release() end at 2 again.
    if (!found_) found_ = user->shareModel;
    user->shareModel = kind;
}

void ShareKindHold::release() {
    if (!found_) return;
    currentUser()->shareModel = *found_;
    found_.reset();
}
