#pragma once
// Runs the file tools' test driver and the three jobs on small inputs whose
// outputs the viewer and converter tests open.
#include "tools/qir2csv/tests/QirFixture.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

struct TDriven {
    std::string sOut; // what it printed
    int nExit = -1;
};

inline TDriven Drive(const std::vector<std::string>& Args)
{
    std::string cmd = QIR_TOOLJOB_EXE;
    for (const std::string& a : Args) cmd += " '" + a + "'";
    TDriven d;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) d.sOut += buf;
    const int st = p ? ::pclose(p) : -1;
    d.nExit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return d;
}

// In Dir: a.qir and b.qir (two channels, one hour apart), then s.qir (a
// stretched by 10 s), c.qir (a and b joined) and a_r.qir (a to 1 min).
inline std::vector<std::string> WriteToolOutputs(const std::string& Dir)
{
    for (int i = 0; i < 2; ++i) {
        TQirFixture q(Dir + (i ? "/b.qir" : "/a.qir"));
        q.Creator("qirta_reader.exe", 2, 3).Strings(btLogger, {"Logger", "4711", "1"}).Start(4525.5 + i / 24.0);
        q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "A"});
        q.Data({{0, {1, 2}}, {30, {3, 4}}, {90, {5, 6}}});
    }
    Drive({"stretch", Dir + "/a.qir", Dir + "/s.qir", "10"});
    Drive({"concat", Dir + "/c.qir", Dir + "/a.qir", Dir + "/b.qir"});
    Drive({"resample", Dir + "/a.qir", "8", "0"});
    return {Dir + "/s.qir", Dir + "/c.qir", Dir + "/a_r.qir"};
}
