#pragma once
// Holds the current user's share kind while a screen is shown and gives back the kind it found
// when the screen leaves, so the screen below shares as it did before.
#include <cstdint>
#include <optional>

class ShareKindHold {
public:
    explicit ShareKindHold(int32_t kind = 0) : kind_(kind) {}

    // Sets the held kind, or `kind`; the kind found is kept at the first hold only.
    void hold() { hold(kind_); }
    void hold(int32_t kind);
    // Gives back the kind found; nothing when nothing is held.
    void release();

private:
    int32_t kind_ = 0;
    std::optional<int32_t> found_;
};
