/*
 * Decodes pages made of 4-byte sample packets in one walk. The walk keeps a running time, which
 * samples and time jumps move, and hands limits and samples to two virtual methods, so a derived
 * class can send them elsewhere. The versions here put limits into the active model and samples
 * into Store.
 */
#include "readers/uPageQirPe.h"

#include "device/uQir.h"

int TPage_V3::GetLimitPackets()
{
    FPosition = 0;
    uint8_t b = ReadByte();
    if ((b & 0x01) == 0) return 0;
    return (b & 0x20) ? 15 : 1;
}

void TPage_V3::ReadData() { ReadPackets(); }

void TPage_V3::PutLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2)
{
    TQir* model = ActiveModel();
    if (!model) return;
    ModelSetLimit(model, Ch, AL, RL, model->GetLimitValue(Ch, Raw1), model->GetLimitValue(Ch, Raw2));
}

void TPage_V3::PutSample(uint8_t Ch, int16_t Raw, int64_t Time) { Store(Ch, Raw, Time); }

void TPage_V3::ReadPackets()
{
    int64_t T = GetTime(true);
    const int limits = GetLimitPackets();
    FPosition = cHeaderSize;
    for (int i = 0; i < limits; ++i) {
        if (Remaining() < cLimitPacketSize) return;
        uint8_t ch = ReadByte() & 0x0F;
        uint8_t code = ReadByte();
        int16_t raw1 = ReadSmallint();
        int16_t raw2 = ReadSmallint();
        if (ch > 14) continue;
        PutLimit(ch, (code >> 3) & 7, code & 7, raw1, raw2);
    }
    if (Remaining() < 2) return;
    FPosition = static_cast<uint16_t>(FPosition + 2);
    while (Remaining() >= 4) {
        uint8_t p0 = ReadByte(), p1 = ReadByte(), p2 = ReadByte(), p3 = ReadByte();
        const uint8_t ch = p1 >> 4;
        if (ch == 15) {
            if (p1 != 0xF0) return; // end of the page's data
            // The low byte stays 0, so a jump counts in half seconds: p2 = 2 gives 512, that is
            // one second.
            const int32_t jump = static_cast<int32_t>(uint32_t(p0) << 24 | uint32_t(p3) << 16 | uint32_t(p2) << 8);
            T += int64_t(jump) * 2000;
            continue;
        }
        int32_t dt = (p1 & 7) << 8 | p0;
        // 0x7FF becomes -1, one clock step back; with p1 bit 3 set it is -512 steps, a whole
        // second.
        if (dt & 0x400) dt -= 0x800;
        if (p1 & 0x08) dt *= 512;
        T += int64_t(dt) * 2000;
        PutSample(ch, static_cast<int16_t>(p3 << 8 | p2), T);
    }
}
