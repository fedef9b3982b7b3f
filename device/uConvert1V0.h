#pragma once
#include "foundation/uFormat.h" // FormatExp
// Building and taking apart the multi-byte values of the device protocols.
// Big endian unless a routine says otherwise; the byte orders are what the
// loggers send and expect, so they must not change.
#include <cstdint>
#include <string>

uint16_t BytesToWord(uint8_t Hi, uint8_t Lo);
int16_t BytesToSmallint(uint8_t Hi, uint8_t Lo);
uint32_t BytesToLong(uint8_t B3, uint8_t B2, uint8_t B1, uint8_t B0);
// The 3-byte float of the devices: the top three bytes of a Single, the lowest 0.
float BytesToSingle(uint8_t B3, uint8_t B2, uint8_t B1);
void SingleToBytes(float S, uint8_t& B3, uint8_t& B2, uint8_t& B1);
float BytesToSingle4(uint8_t B3, uint8_t B2, uint8_t B1, uint8_t B0);
void LongToBytes(uint32_t L, uint8_t& B3, uint8_t& B2, uint8_t& B1, uint8_t& B0);
void WordToBytes(uint16_t W, uint8_t& Hi, uint8_t& Lo);
// The low 16 bits in two's complement; higher bits are dropped.
void SmallintToBytes(int32_t V, uint8_t& Hi, uint8_t& Lo);
void StoreWord(uint16_t& W, uint8_t Hi, uint8_t Lo);
// Little endian from the bytes at offsets 0, 2, 4 and 6 of P (every other byte):
// the modular loggers send serial numbers this way. P must hold 7 bytes.
uint32_t WordsToLong(const uint8_t* P);
uint32_t PtrToLong(const uint8_t* P);
