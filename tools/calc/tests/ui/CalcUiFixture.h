#pragma once
// Files and settings for the tests of the calculated-channel window and program.
#include "foundation/tests/TempSettings.h"
#include "tools/calc/tests/CalcOutput.h"
#include "tools/qir2csv/tests/QirFixture.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

class TCalcUiTest : public TTempSettings {
protected:
    std::string In() const { return Dir() + "/in.qir"; }
    std::string Out() const { return Dir() + "/out.qir"; }

    // Temperature A at 0, 10, 20 s and humidity B at the same times.
    void WriteInput()
    {
        TQirFixture q(In());
        q.Creator("qirta_reader.exe", 2, 3)
            .Strings(btLogger, {"QirTa", "4711", "B"})
            .Start(ExampleStart())
            .Strings(btModule, {"QirTa", "QirTa"})
            .Strings(btChannel, {"Temperature", "Humidity"})
            .Strings(btUnit, {"C", "%rH"})
            .Data({{0, {20, 50}}, {10, {21, 40}}, {20, {22, 30}}});
    }
    // A template with one calculated-channel section per entry (module,
    // channel name, unit, formula).
    void WriteTemplate(const std::string& sFile, const std::vector<std::vector<std::string>>& Calcs)
    {
        std::ofstream f(sFile, std::ios::binary);
        f << "[Axis Bottom]\r\nFormat=hh:nn\r\n";
        for (std::size_t i = 0; i < Calcs.size(); ++i)
            f << "[Calc" << i << "]\r\nModulName=" << Calcs[i][0] << "\r\nChannelName=" << Calcs[i][1]
              << "\r\nUnit=" << Calcs[i][2] << "\r\nFormula=" << Calcs[i][3] << "\r\n";
    }

    using TOutput = TCalcOutput;
    TOutput ReadOutput(const std::string& sFile) { return TCalcOutput::Read(sFile); }
};
