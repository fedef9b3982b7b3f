/*
 * Converts between device bytes and numbers by shifting, so the result does not depend on the byte
 * order of the PC. Floats pass through their 32-bit pattern unchanged, and the other routines
 * build on BytesToLong, LongToBytes and the word pair.
 */
#include "device/uConvert1V0.h"

#include <bit>
#include <cmath>
#include <cstdio>

uint16_t BytesToWord(uint8_t Hi, uint8_t Lo)
{
    return static_cast<uint16_t>(Hi << 8 | Lo);
}

int16_t BytesToSmallint(uint8_t Hi, uint8_t Lo)
{
    return static_cast<int16_t>(BytesToWord(Hi, Lo));
}

uint32_t BytesToLong(uint8_t B3, uint8_t B2, uint8_t B1, uint8_t B0)
{
    return uint32_t(B3) << 24 | uint32_t(B2) << 16 | uint32_t(B1) << 8 | B0;
}

float BytesToSingle(uint8_t B3, uint8_t B2, uint8_t B1)
{
    return std::bit_cast<float>(BytesToLong(B3, B2, B1, 0));
}

void SingleToBytes(float S, uint8_t& B3, uint8_t& B2, uint8_t& B1)
{
    uint8_t B0;
    // The lowest mantissa byte is dropped, not rounded, so 0.1 (3D CC CC CD) comes back slightly
    // smaller, as 3D CC CC 00.
    LongToBytes(std::bit_cast<uint32_t>(S), B3, B2, B1, B0);
}

float BytesToSingle4(uint8_t B3, uint8_t B2, uint8_t B1, uint8_t B0)
{
    return std::bit_cast<float>(BytesToLong(B3, B2, B1, B0));
}

void LongToBytes(uint32_t L, uint8_t& B3, uint8_t& B2, uint8_t& B1, uint8_t& B0)
{
    B3 = static_cast<uint8_t>(L >> 24);
    B2 = static_cast<uint8_t>(L >> 16);
    B1 = static_cast<uint8_t>(L >> 8);
    B0 = static_cast<uint8_t>(L);
}

void WordToBytes(uint16_t W, uint8_t& Hi, uint8_t& Lo)
{
    Hi = static_cast<uint8_t>(W >> 8);
    Lo = static_cast<uint8_t>(W);
}

void SmallintToBytes(int32_t V, uint8_t& Hi, uint8_t& Lo)
{
    WordToBytes(static_cast<uint16_t>(static_cast<uint32_t>(V) & 0xFFFFu), Hi, Lo);
}

void StoreWord(uint16_t& W, uint8_t Hi, uint8_t Lo)
{
    W = BytesToWord(Hi, Lo);
}

uint32_t WordsToLong(const uint8_t* P)
{
    // The bytes 04 x 03 x 02 x 01 give 0x01020304, whatever the x bytes hold.
    return BytesToLong(P[6], P[4], P[2], P[0]);
}

uint32_t PtrToLong(const uint8_t* P)
{
    return WordsToLong(P);
}

