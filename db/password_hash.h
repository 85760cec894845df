// Salted password hashes for the database users and roles of the test plant
// database: PBKDF2-HMAC-SHA256 (OpenSSL), never the password itself.
#pragma once

#include <string>
#include <string_view>

namespace db {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt.
std::string hash_password(std::string_view password, int iterations = 20000);

// True when `password` matches a stored hash; false for a malformed one.
// Compares in constant time.
bool verify_password(std::string_view password, std::string_view stored);

}  // namespace db
