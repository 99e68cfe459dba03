#pragma once
// A button that carries the index of the row or item it belongs to, so one action serves a
// whole row of buttons.
#include <cstdint>

#include "platform/ui/Button.h"

class QHPropertyButton : public ui::Button {
public:
    using ui::Button::Button;
    const char* className() const override { return "QHPropertyButton"; }
    int64_t idx = 0;
};
