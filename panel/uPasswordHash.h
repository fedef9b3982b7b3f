#pragma once
// Stored passwords: salted PBKDF2-HMAC-SHA256 (OpenSSL's libcrypto), kept with
// salt and iteration count in one text value:
//
//     $pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
//
// with 200000 iterations, a 16-byte salt drawn from the system's random source
// for every value, and a 32-byte key. A value in this form can be made without
// this program, for example with Python's hashlib.pbkdf2_hmac("sha256", ...)
// and base64 with padding. Passwords are compared in constant time and never
// logged or shown.
#include <string>

constexpr int cPasswordIterations = 200000;

// The stored form of a password with a new random salt.
std::string HashPassword(const std::string& sPassword);
// Whether sStored is in the form above (known iteration range, 32-byte key).
bool IsHashedPassword(const std::string& sStored);
// Whether sPassword is the one sStored holds. A value in the hashed form is
// checked through its hash; any other non-empty value is a password stored in
// the clear by an older file and is compared as text. An empty value matches
// nothing.
bool PasswordMatches(const std::string& sStored, const std::string& sPassword);
// As PasswordMatches, but only a value in the hashed form can match (for
// settings that must never hold a password in the clear).
bool HashedPasswordMatches(const std::string& sStored, const std::string& sPassword);
