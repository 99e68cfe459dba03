#pragma once
// Pinyin initials of Chinese characters, for the A-Z sections of people and customer lists.
#include <cstdint>

// The lower-case initial of the character's pinyin for U+4E00 to U+9FA5, 0 for U+9FA6, and for
// any other code unit its low 8 bits as a signed character (ASCII letters and digits come back
// unchanged). One table read after the table was made on the first call.
int8_t pinyinInitial(char16_t unit);
