#pragma once
// What the consultation detail (opened by class name) tells the screen that opened it, and how
// that screen hands itself over: the favourite consultations page reloads when a favourite
// mark changed on the detail.
#include <memory>

class QHClientConsultDetailViewControllerDelegate {
public:
    virtual ~QHClientConsultDetailViewControllerDelegate() = default;
    // After every favourite change the server accepted.
    virtual void refreshTable() {}
};

// The consultation detail takes the opener as its delegate through this (the question's id goes
// in as the screen value "qid").
class QHClientConsultDetailDelegateTaker {
public:
    virtual ~QHClientConsultDetailDelegateTaker() = default;
    virtual void setClientConsultDetailDelegate(std::weak_ptr<QHClientConsultDetailViewControllerDelegate> delegate) = 0;
};
