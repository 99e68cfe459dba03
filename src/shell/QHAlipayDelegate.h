#pragma once
// What the Alipay payment page (opened by class name) reports to the screen that opened it, and
// how that screen hands itself over. The order goes in as screen values before the push: "dict"
// (the order's pairs, an object) and "type" (0 a paid certification, 1 a skin purchase); a
// certification also gives "redIDstring" (text), "receiveDict" (object or null) and
// "accountUseMoney" (yuan, a number). The skin purchase sets only "dict" and "type" and takes
// no delegate.
#include <memory>

class QHAlipayDelegate {
public:
    virtual ~QHAlipayDelegate() = default;
    // The payment is finished.
    virtual void paySuccess() = 0;
};

// The page takes the opener as its delegate through this.
class QHAlipayDelegateTaker {
public:
    virtual ~QHAlipayDelegateTaker() = default;
    virtual void setAlipayDelegate(std::weak_ptr<QHAlipayDelegate> delegate) = 0;
};
