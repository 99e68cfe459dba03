// Checks of mobile numbers, password lengths and identity-card numbers.
#include <gtest/gtest.h>

#include "foundation/InputChecks.h"

// The whole text must be eleven digits with an accepted prefix: 145 and 147 pass, 146 and 154 do
// not. The comma case makes sure a separator is not taken for a third digit, and the last one that
// a trailing newline is not ignored.
TEST(InputChecks, Phone) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"13812345678", true},  {"14512345678", true},  {"14712345678", true},  {"15912345678", true},
        {"17012345678", true},  {"18912345678", true},  {"15412345678", false}, {"14612345678", false},
        {"14,12345678", false}, {"1512345678", false},  {"12812345678", false}, {"1381234567", false},
        {"138123456789", false}, {"", false},           {"1381234567a", false}, {" 13812345678", false},
        {"13812345678\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkPhone(c.text), c.ok) << c.text;
}

// Lengths from 6 to 20 pass, both ends included. A line break fails the text even at seven
// characters.
TEST(InputChecks, PasswordLength) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"12345", false}, {"123456", true}, {std::string(20, 'a'), true}, {std::string(21, 'a'), false},
        {"密码密码密码", true}, {"abc\ndef", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkPassWordLength(c.text), c.ok) << c.text;
}

// The last character is not checked against the others: X and 1 both pass after the same seventeen
// digits. Month 13 and day 32 are refused.
TEST(InputChecks, IdentityCard) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"11010519491231002X", true}, {"11010519491231002x", true}, {"110105194912310021", true},
        {"110105491231002", true},    {"11010519491231002", false}, {"110105194913310021", false},
        {"110105194912320021", false}, {"110105|49123100", false},  {"1101051949|2310021", false},
        {"010105194912310021", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkIDCard(c.text), c.ok) << c.text;
}
