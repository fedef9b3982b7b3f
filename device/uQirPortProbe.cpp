// The two probes of the port search over the serial port: short exchanges of
// their own (a few tries, no endless retry as in the job threads), so a port
// without a logger is given up quickly. Every wait, the port's own included,
// ends early when the search is cancelled, and no further request goes out.
#include "device/DeviceConstants.h"
#include "device/uQirID.h"
#include "device/uQirPortList.h"
#include "device/uRS232c1V2.h"
#include "foundation/uCodePage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int cTries = 3;

// One probe of one port: its own buffer and handle.
class TProbe {
public:
    explicit TProbe(TQirPort& Port) : FPort(Port) {}
    ~TProbe() { ClosePort(FhPort); }

    void Crc8()
    {
        FPort.error = mpePORT;
        FhPort = OpenPort(FPort.port, 9600, cPortModeProbeCrc8, FCancel);
        if (FhPort == INVALID_HANDLE_VALUE) return;
        FPort.error = mpeCOM;
        Sync8();
        Sync8();
        const auto& e = device::cEchoRequest;
        if (!Request8(0, 6, e[0], e[1], e[2], e[3], e[4]) || FacBuffer[2] != device::cEchoReply[0] ||
            FacBuffer[3] != device::cEchoReply[1])
            return Close();
        if (!Request8(1, 1, 0, 0, 0, 0, 1)) return Close();
        FPort.id_class = Word(2);
        FPort.id_ver_pc = Word(4);
        const bool accepted = IsAcceptedCrc8Class(FPort.id_class, FPort.id_ver_pc);
        // A logger of a known class that the search does not take still gives
        // its serial number and name, so that the user can be told which one
        // answered.
        if (!accepted && !IsKnownCrc8Class(FPort.id_class)) {
            FPort.error = mpeCLASS;
            return Close();
        }
        const uint16_t c = FPort.id_class;
        if (c == 0x6400 || c == 0x6500 || c == 0x6600) {
            if (!Request8(6, 0, 0, 16, 0, 0, 0)) return Close();
            FPort.id_sn = Long(3);
        } else {
            if (!Request8(1, 3, 0, 0, 0, 0, 0)) return Close();
            FPort.id_sn = Long(1);
        }
        // The name too, so that the list names the logger it cannot start.
        const bool hasName = (c == 0x6601 && FPort.id_ver_pc >= 0x0306) || (c >= 0x6603 && c <= 0x6607) ||
                             c == 0x660B || c == 0x660E;
        if (hasName) {
            std::string name;
            for (uint8_t chunk = 0; chunk < 2; ++chunk) {
                if (!Request8(3, 5, chunk, 0, 0, 0, 0)) return Close();
                name.append(reinterpret_cast<const char*>(&FacBuffer[1]), 6);
            }
            FPort.id_name = TrimName(name);
        }
        FPort.error = accepted ? mpeOK : mpeCLASS;
        Close();
    }

    void Crc16()
    {
        FPort.error = mpePORT;
        FhPort = OpenPort(FPort.port, 115200, cPortModeProbeModular, FCancel);
        if (FhPort == INVALID_HANDLE_VALUE) return;
        FPort.error = mpeCOM;
        const auto& e = device::cEchoRequest;
        if (!Request16(0, e[0], e[1], e[2], e[3], e[4], false) || FacBuffer[1] != device::cEchoReply[0] ||
            FacBuffer[2] != device::cEchoReply[1])
            return Close();
        if (!Request16(1, 0, 0, 0, 0, 1, false)) return Close();
        FPort.id_class = static_cast<uint16_t>(FacBuffer[2] << 8 | FacBuffer[3]);
        if (FPort.id_class != 1) {
            FPort.error = mpeCLASS;
            return Close();
        }
        uint8_t sn[4], name[16];
        if (!ReadBase(5, sn)) return Close();
        // Six BCD digits, as the set-up program shows them.
        SerialFromBCD(sn[0], sn[1], sn[2], FPort.id_sn);
        for (int i = 0; i < 4; ++i)
            if (!ReadBase(static_cast<uint8_t>(80 + 4 * i), name + 4 * i)) return Close();
        FPort.id_name = TrimName(std::string(reinterpret_cast<const char*>(name), 16));
        FPort.error = mpeOK;
        Close();
    }

private:
    void Close() { ClosePort(FhPort); }

    uint16_t Word(int pos) const { return static_cast<uint16_t>(FacBuffer[pos] << 8 | FacBuffer[pos + 1]); }
    uint32_t Long(int pos) const
    {
        return uint32_t(FacBuffer[pos]) | uint32_t(FacBuffer[pos + 1]) << 8 | uint32_t(FacBuffer[pos + 2]) << 16 |
               uint32_t(FacBuffer[pos + 3]) << 24;
    }

    // Blanks (and controls) trimmed at both ends; the device's bytes are Windows-1252.
    static std::string TrimName(const std::string& s)
    {
        size_t a = 0, b = s.size();
        while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
        while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
        return Cp1252ToUtf8(s.substr(a, b - a));
    }

    // Writes the 8-byte frame in FacBuffer and reads an 8-byte reply into it.
    bool Exchange(bool bReply)
    {
        if (FCancel()) return false;
        PortPurge(FhPort);
        uint32_t n = 0;
        if (!PortWrite(FhPort, FacBuffer, 8, n, FCancel) || n != 8) return false;
        if (!bReply) return true;
        std::memset(FacBuffer, 0, 8);
        return PortRead(FhPort, FacBuffer, 8, n, FCancel) && n == 8;
    }

    void Sync8()
    {
        std::memset(FacBuffer, 0, 8);
        Exchange(false);
    }

    bool Request8(uint8_t Cmd, uint8_t Sub, uint8_t D0, uint8_t D1, uint8_t D2, uint8_t D3, uint8_t D4)
    {
        for (int t = 0; t < cTries && !FCancel(); ++t) {
            const uint8_t req[8] = {static_cast<uint8_t>(0x80 | (Cmd & 0x3F)), Sub, D0, D1, D2, D3, D4, 0};
            std::memcpy(FacBuffer, req, 8);
            FacBuffer[7] = CalcCRC8(FacBuffer, 7);
            if (Exchange(true) && CalcCRC8(FacBuffer, 8) == 0 &&
                std::any_of(FacBuffer, FacBuffer + 8, [](uint8_t b) { return b != 0; }))
                return true;
            PortPause(200, FCancel);
            Sync8();
            Sync8();
        }
        return false;
    }

    // A reply with a good CRC (high byte first) and status bit 7 clear; with
    // bNoException also bit 6 clear.
    bool Request16(uint8_t Cmd, uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4, uint8_t P5, bool bNoException)
    {
        for (int t = 0; t < cTries && !FCancel(); ++t) {
            const uint8_t req[8] = {static_cast<uint8_t>(0x80 | (Cmd & 0x3F)), P1, P2, P3, P4, P5, 0, 0};
            std::memcpy(FacBuffer, req, 8);
            const uint16_t crc = CalcCRC16(FacBuffer, 6);
            FacBuffer[6] = static_cast<uint8_t>(crc >> 8);
            FacBuffer[7] = static_cast<uint8_t>(crc);
            if (!Exchange(true)) continue;
            const uint16_t got = CalcCRC16(FacBuffer, 6);
            if (FacBuffer[6] != static_cast<uint8_t>(got >> 8) || FacBuffer[7] != static_cast<uint8_t>(got)) continue;
            if (FacBuffer[0] & 0x80) continue;
            if (bNoException && (FacBuffer[0] & 0x40)) continue;
            return true;
        }
        return false;
    }

    // Four bytes of the base module's parameter memory.
    bool ReadBase(uint8_t Address, uint8_t* Out)
    {
        if (!Request16(39, 0, Address, 0, 0, 0, true)) return false;
        PortPause(100, FCancel);
        if (!Request16(10, 0, 0, 0, 0, 0, true)) return false;
        std::memcpy(Out, &FacBuffer[2], 4);
        return true;
    }

    TQirPort& FPort;
    const TPortCancel FCancel = [] { return PortProbeCancelled(); };
    uint8_t FacBuffer[100] = {};
    TPortHandle FhPort = INVALID_HANDLE_VALUE;
};

class TSerialPortProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& Port) override { TProbe(Port).Crc8(); }
    void ProbeCrc16(TQirPort& Port) override { TProbe(Port).Crc16(); }
};

} // namespace

std::shared_ptr<IQirPortProber> CreateSerialPortProber()
{
    return std::make_shared<TSerialPortProber>();
}
