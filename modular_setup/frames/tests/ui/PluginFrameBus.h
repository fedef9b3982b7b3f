// A simulated QirKa on a pseudo-terminal with the plug-in modules a test
// puts on its bus, and the set-up window on its port: read and write through
// the buttons, the frames by index, the bytes written per module.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

namespace pluginbus {

using TBytes = std::initializer_list<std::pair<int, int>>;
using Write = sim::TSimQirKa::TWrite;

class TNoDialogs : public modsetup::ISetupJobDialogs {
public:
    std::string AskPassword(const std::string&) override { return ""; }
    void ShowBox(const std::string&, const std::string&) override {}
};

// A plug-in module of the class and PC version with a name and these bytes.
inline sim::TSimQirKa::TModule Module(uint16_t Class, const char* Name, TBytes Bytes, uint16_t Pc = 0x0100)
{
    sim::TSimQirKa::TModule m;
    m.IdClass = Class;
    m.IdVersion = Pc;
    m.IdVersionPc = Pc;
    for (int i = 0; i < 4; ++i) m.Params[size_t(1 + i)] = uint8_t(Name[i]);
    for (auto [a, v] : Bytes) m.Params[size_t(a)] = uint8_t(v);
    return m;
}

class TPluginFrameBus : public ::testing::Test {
protected:
    explicit TPluginFrameBus(std::vector<sim::TSimQirKa::TModule> Modules)
        : model(Logger(std::move(Modules))), logger(sim::TFamily::Crc16, model, 115200)
    {
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegCommon.iRegIntern = 0;
        modsetup::RegisterModuleFrames(modsetup::ModuleFrameClasses());
    }
    static std::shared_ptr<sim::TSimQirKa> Logger(std::vector<sim::TSimQirKa::TModule> Modules)
    {
        auto k = sim::MakeQirKa();
        // the interface's battery figures as its frame's defaults give them, so that frame accepts a write
        auto put32 = [&k](int a, uint32_t v) {
            for (int i = 0; i < 4; ++i) k->Registers[size_t(a + i)] = uint8_t(v >> (24 - 8 * i));
        };
        const uint32_t caps[] = {770, 616, 462, 308, 154};
        for (int i = 0; i < 5; ++i) put32(128 + 4 * i, caps[i] * 225000);
        put32(148, 500000);
        put32(152, 30000);
        const uint32_t dch[] = {20, 5000, 10000, 15000};
        for (int i = 0; i < 4; ++i) put32(156 + 4 * i, dch[i]);
        k->Registers[172] = 0x02, k->Registers[173] = 0x87;
        k->Registers[174] = 0x02, k->Registers[175] = 0x22;
        k->Params[17] = 10;
        k->Modules = std::move(Modules);
        return k;
    }
    std::unique_ptr<modsetup::TMain> Window()
    {
        auto w = std::make_unique<modsetup::TMain>();
        w->JobDialogs = std::make_shared<TNoDialogs>();
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    // Clicks the button and waits for the end of the job chain.
    bool Run(modsetup::TMain& w, QPushButton* b)
    {
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        return SpinUntil([&] { return !w.JobRunning(); }, 60000);
    }
    template <class T>
    T* Frame(modsetup::TMain& w, size_t i)
    {
        return dynamic_cast<T*>(w.ModuleFrames().at(i));
    }
    std::vector<Write> ModuleWrites(int m)
    {
        std::vector<Write> r;
        for (auto& x : model->Writes)
            if (x.Target == m) r.push_back(x);
        return r;
    }
    static std::vector<Write> Bytes(int m, TBytes l)
    {
        std::vector<Write> r;
        for (auto [a, v] : l) r.push_back({m, uint8_t(a), uint8_t(v)});
        return r;
    }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
};

} // namespace pluginbus
