#pragma once
// Measurement files made from fuzz input: the bytes as a file, or as the
// decompressed block stream behind a valid header block, compressed here so
// that the block handling sees well-formed zlib.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void WriteFuzzFile(const std::string& path, const uint8_t* p, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (n) fwrite(p, 1, n, f);
    fclose(f);
}

inline void WriteFuzzBlockStream(const std::string& path, const uint8_t* data, size_t size)
{
    static const uint8_t header[] = {0, 0, 15, 0, 9, 0, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0};
    std::vector<uint8_t> plain(header, header + sizeof header);
    plain.insert(plain.end(), data, data + size);
    uLongf len = compressBound(plain.size());
    std::vector<uint8_t> z(len);
    if (compress2(z.data(), &len, plain.data(), plain.size(), 1) != Z_OK) abort();
    WriteFuzzFile(path, z.data(), len);
}
