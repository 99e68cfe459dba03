#pragma once
// Digests and codecs on Nettle. Byte strings travel as std::string (any bytes, not only text).
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace core {

// Lower-case hexadecimal digests of the bytes.
std::string md5Hex(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);

// DES in CBC mode with PKCS7 padding. `key` and `iv` are used as 8 bytes: shorter ones are
// filled up with zero bytes, longer ones cut after 8. Encryption always adds padding (a whole
// block when the input is a multiple of 8).
std::string desCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
// An error for input that is not whole blocks or whose padding is wrong (for instance after
// decrypting with another key).
Result<std::string> desCbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher);

// Standard Base64 with "=" padding.
std::string base64Encode(std::string_view bytes);
// Reads standard Base64; white space and line breaks are skipped and missing padding is
// accepted; any other character outside the alphabet, or a stray "=", is an error.
Result<std::string> base64Decode(std::string_view text);
// Reads whatever Base64 it can: every character outside the alphabet and every "=" is
// skipped; a last lone character gives nothing. Never fails.
std::string base64DecodeLenient(std::string_view text);

}  // namespace core
