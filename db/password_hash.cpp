// PBKDF2 password hashes through OpenSSL's libcrypto.
#include "db/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "db/error.h"

namespace db {

namespace {

// Byte lengths of the salt and the derived key; verify_password accepts no stored hash of any
// other length.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Lower-case hex, high nibble first: byte 0xA5 gives "a5", so n bytes give 2n characters.
std::string to_hex(const unsigned char* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Accepts only an even count of lower-case hex digits, so upper-case digits make a stored hash
// malformed; out is cleared first and may hold part of the bytes after a failure.
bool from_hex(std::string_view s, std::vector<unsigned char>& out) {
  if (s.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return true;
}

// PBKDF2-HMAC-SHA256 yielding kHashBytes bytes; OpenSSL reports success with 1, and any other
// status becomes a db::Error.
std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt,
                                  int iterations) {
  std::vector<unsigned char> key(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(key.size()), key.data()) != 1) {
    throw Error(Error::Kind::Database, "password hashing failed (OpenSSL PBKDF2)");
  }
  return key;
}

}  // namespace

std::string hash_password(std::string_view password, int iterations) {
  // A fresh random salt on each call, so hashing the same password twice gives different strings.
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw Error(Error::Kind::Database, "no random bytes for a password salt (OpenSSL RAND_bytes)");
  const std::vector<unsigned char> key = derive(password, salt, iterations);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + to_hex(salt.data(), salt.size()) +
         "$" + to_hex(key.data(), key.size());
}

bool verify_password(std::string_view password, std::string_view stored) {
  constexpr std::string_view prefix = "pbkdf2-sha256$";
  // After the prefix the layout is iterations, '$', salt hex, '$', hash hex; a missing dollar sign
  // makes the stored hash malformed.
  if (stored.substr(0, prefix.size()) != prefix) return false;
  stored.remove_prefix(prefix.size());
  const std::size_t a = stored.find('$');
  if (a == std::string_view::npos) return false;
  const std::size_t b = stored.find('$', a + 1);
  if (b == std::string_view::npos) return false;
  int iterations = 0;
  for (char c : stored.substr(0, a)) {
    // Stops once the count passes ten million, before another digit could overflow int; an empty
    // count stays 0 and is refused below.
    if (c < '0' || c > '9' || iterations > 10'000'000) return false;
    iterations = iterations * 10 + (c - '0');
  }
  std::vector<unsigned char> salt, expected;
  // A third dollar sign lands in the hash part and fails from_hex, since '$' is not a hex digit.
  if (iterations <= 0 || !from_hex(stored.substr(a + 1, b - a - 1), salt) ||
      !from_hex(stored.substr(b + 1), expected) || expected.size() != kHashBytes)
    return false;
  const std::vector<unsigned char> key = derive(password, salt, iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so the timing does not show how
  // much of the hash matched.
  return CRYPTO_memcmp(key.data(), expected.data(), kHashBytes) == 0;
}

}  // namespace db
