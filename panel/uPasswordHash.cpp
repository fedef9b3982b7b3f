/*
 * Turns passwords into stored text values and checks typed ones against them. Making a value runs
 * from a random salt through key derivation to encoding; checking parses the stored text, derives
 * a key again with the salt and count found there and compares the two keys. Because each hashed
 * value carries its own count, values made with another count within the limits still match. No
 * state is kept between calls.
 */
#include "panel/uPasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <sys/random.h>

namespace {

constexpr const char* cPrefix = "$pbkdf2-sha256$";
constexpr std::size_t cSaltBytes = 16;
constexpr std::size_t cKeyBytes = 32;
// Counts outside this range are not taken: a damaged or hostile file must not
// make a login run for hours.
constexpr long cMinIterations = 1000;
// Ten million has eight digits, the longest count Parse reads.
constexpr long cMaxIterations = 10000000;

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until all n are filled. Any other error throws, so HashPassword never goes on with a partly
// filled salt.
void SystemRandom(uint8_t* p, std::size_t n)
{
    while (n > 0) {
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
}

std::string Base64(const uint8_t* p, std::size_t n)
{
    // Four characters for each started group of three bytes: 16 bytes give 24, 32 give 44.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((n + 2) / 3), '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p, static_cast<int>(n));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

// Base64 with padding into exactly n bytes; false otherwise.
bool FromBase64(const std::string& s, std::size_t n, std::vector<uint8_t>& out)
{
    if (s.empty() || s.size() % 4 != 0 || s.size() != 4 * ((n + 2) / 3)) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '='))
            return false;
    std::vector<uint8_t> buf(s.size() / 4 * 3);
    int len = EVP_DecodeBlock(buf.data(), reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    if (len < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off: a 16-byte salt
    // comes as 24 characters, decodes to 18 and ends in two "=", leaving 16.
    std::size_t pad = 0;
    if (s.back() == '=') ++pad;
    if (s.size() > 1 && s[s.size() - 2] == '=') ++pad;
    if (static_cast<std::size_t>(len) - pad != n) return false;
    buf.resize(n);
    out = std::move(buf);
    return true;
}

struct THashed {
    long Iterations = 0;
    std::vector<uint8_t> Salt, Key;
};

// h is complete only when true is returned; on failure Salt may already be filled.
bool Parse(const std::string& s, THashed& h)
{
    const std::string prefix = cPrefix;
    if (s.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t a = prefix.size();
    std::size_t b = s.find('$', a);
    // At most eight digits keep the number within a long, even one of 32 bits.
    if (b == std::string::npos || b == a || b - a > 8) return false;
    long it = 0;
    for (std::size_t i = a; i < b; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        it = it * 10 + (s[i] - '0');
    }
    if (it < cMinIterations || it > cMaxIterations) return false;
    std::size_t c = s.find('$', b + 1);
    if (c == std::string::npos) return false;
    if (!FromBase64(s.substr(b + 1, c - b - 1), cSaltBytes, h.Salt)) return false;
    if (!FromBase64(s.substr(c + 1), cKeyBytes, h.Key)) return false;
    h.Iterations = it;
    return true;
}

std::vector<uint8_t> Derive(const std::string& sPassword, const std::vector<uint8_t>& Salt, long Iterations)
{
    std::vector<uint8_t> key(cKeyBytes);
    if (PKCS5_PBKDF2_HMAC(sPassword.data(), static_cast<int>(sPassword.size()), Salt.data(),
                          static_cast<int>(Salt.size()), static_cast<int>(Iterations), EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

bool SameBytes(const void* a, std::size_t na, const void* b, std::size_t nb)
{
    // Only the lengths can end the comparison early; CRYPTO_memcmp takes the same time wherever
    // the bytes differ.
    if (na != nb) return false;
    return na == 0 || CRYPTO_memcmp(a, b, na) == 0;
}

} // namespace

std::string HashPassword(const std::string& sPassword)
{
    std::vector<uint8_t> salt(cSaltBytes);
    SystemRandom(salt.data(), salt.size());
    std::vector<uint8_t> key = Derive(sPassword, salt, cPasswordIterations);
    return cPrefix + std::to_string(cPasswordIterations) + "$" + Base64(salt.data(), salt.size()) + "$" +
           Base64(key.data(), key.size());
}

bool IsHashedPassword(const std::string& sStored)
{
    THashed h;
    return Parse(sStored, h);
}

bool HashedPasswordMatches(const std::string& sStored, const std::string& sPassword)
{
    THashed h;
    if (!Parse(sStored, h)) return false;
    std::vector<uint8_t> key = Derive(sPassword, h.Salt, h.Iterations);
    return SameBytes(key.data(), key.size(), h.Key.data(), h.Key.size());
}

bool PasswordMatches(const std::string& sStored, const std::string& sPassword)
{
    if (sStored.empty()) return false;
    if (IsHashedPassword(sStored)) return HashedPasswordMatches(sStored, sPassword);
    return SameBytes(sStored.data(), sStored.size(), sPassword.data(), sPassword.size());
}
