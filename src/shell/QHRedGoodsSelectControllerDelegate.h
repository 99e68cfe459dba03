#pragma once
// What the red-packet chooser (opened by class name) hands back to the screen that opened it,
// and how that screen hands itself over: the paid certification page and the skin purchase
// open it. The opener's values go in as screen values before the push: "redArray" (the packets
// on offer, an array of records), "totleMoney" (the amount due in yuan, a number) and
// "selectReds" (the packets chosen before, an array, possibly empty).
#include <memory>

#include "platform/core/Json.h"

class QHRedGoodsSelectControllerDelegate {
public:
    virtual ~QHRedGoodsSelectControllerDelegate() = default;
    // "结算": the chosen records in the order chosen, and the sum of their "money" in yuan.
    virtual void selectRedArray(const Json& reds, double selectMoney) {}
};

// The chooser takes the opener as its delegate through this.
class QHRedGoodsSelectDelegateTaker {
public:
    virtual ~QHRedGoodsSelectDelegateTaker() = default;
    virtual void setRedGoodsSelectDelegate(std::weak_ptr<QHRedGoodsSelectControllerDelegate> delegate) = 0;
};
