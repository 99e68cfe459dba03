#pragma once
// A table or a walk too long for one test under stress (./dev test --stress runs twice as many
// tests at once as there are cores) runs in parts, each a test of its own: part p takes the rows
// whose place in the table leaves p when divided by the number of parts.
//
//   class Rows : public tallyo::test::InParts<SomeFixture, 3> {};
//   TEST_P(Rows, ...) { for (size_t i = 0; i < std::size(cases); ++i) if (inPart(i)) ... }
//   INSTANTIATE_TEST_SUITE_P(Parts, Rows, ::testing::Range(0, Rows::kParts), tallyo::test::partName);
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tallyo::test {

template <typename Fixture, int Parts>
class InParts : public Fixture, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kParts = Parts;

protected:
    bool inPart(size_t row) const { return static_cast<int>(row % Parts) == this->GetParam(); }
};

inline std::string partName(const ::testing::TestParamInfo<int>& info) { return "part" + std::to_string(info.param); }

}  // namespace tallyo::test
