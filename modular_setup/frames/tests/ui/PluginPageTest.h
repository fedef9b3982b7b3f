// A simulated QirKa with one plug-in module on its bus and the set-up window
// on its port, for the tests of the plug-in module pages: read and write
// through the buttons, the writes that reached the module, pictures.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"
#include "sim/SimQirKa.h"

class TPluginPageTest : public ::testing::Test {
protected:
    using TWrite = sim::TSimQirKa::TWrite;

    class TSilentDialogs : public modsetup::ISetupJobDialogs {
    public:
        std::string AskPassword(const std::string&) override { return ""; }
        void ShowBox(const std::string&, const std::string&) override {}
    };

    TPluginPageTest() : model(sim::MakeQirKa()), logger(sim::TFamily::Crc16, model, 115200)
    {
        // Battery figures the interface page accepts.
        auto put32 = [this](int a, uint32_t v) {
            for (int k = 0; k < 4; ++k) model->Registers[size_t(a + k)] = uint8_t(v >> (24 - 8 * k));
        };
        for (int i = 0; i < 5; ++i) put32(128 + 4 * i, uint32_t(770 - 154 * i) * 225000);
        put32(148, 500000);
        put32(152, 30000);
        const uint32_t dch[] = {20, 5000, 10000, 15000};
        for (int i = 0; i < 4; ++i) put32(156 + 4 * i, dch[i]);
        model->Registers[172] = 0x02, model->Registers[173] = 0x87;
        model->Registers[174] = 0x02, model->Registers[175] = 0x22;
        SetMainThread(std::this_thread::get_id());
        InstallQtSynchronize();
        RegCommon.iRegIntern = 0;
        modsetup::RegisterModuleFrames(modsetup::ModuleFrameClasses());
    }
    // The one plug-in module: bus address 1, the name in its bytes 1..4.
    sim::TSimQirKa::TModule& PlugModule(uint16_t Class, uint16_t PCVersion, const char* Name)
    {
        model->Modules.resize(1);
        auto& m = model->Modules[0];
        m.IdClass = Class;
        m.IdVersion = 0x0100;
        m.IdVersionPc = PCVersion;
        m.Name = Name;
        m.Params = {};
        m.Params[0] = 1;
        for (int i = 0; i < 4; ++i) m.Params[size_t(1 + i)] = uint8_t(Name[i]);
        return m;
    }
    std::unique_ptr<modsetup::TMain> Window()
    {
        auto w = std::make_unique<modsetup::TMain>();
        w->JobDialogs = std::make_shared<TSilentDialogs>();
        w->OnBeep = [] {};
        w->ComboBoxCom->setCurrentText(QString::fromStdString(logger.PortName()));
        w->show();
        return w;
    }
    // Clicks the button and waits for the job chain's end; Boxes: the
    // message boxes meanwhile.
    bool Run(modsetup::TMain& w, QPushButton* b)
    {
        EXPECT_TRUE(b->isEnabled());
        TBoxWatcher boxes;
        QTest::mouseClick(b, Qt::LeftButton);
        const bool done = SpinUntil([&] { return !w.JobRunning(); }, 60000);
        Boxes = boxes.Texts;
        return done;
    }
    // The plug-in module's page, its tab brought to the front.
    template <class T>
    T* Page(modsetup::TMain& w)
    {
        if (w.ModuleFrames().size() < 3) return nullptr;
        w.PageControl1->setCurrentIndex(2);
        QApplication::processEvents();
        return dynamic_cast<T*>(w.ModuleFrames()[2]);
    }
    // The window as a picture when QIR_SCREENSHOT_DIR names a folder.
    void Shot(modsetup::TMain& w, const char* Name)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
            w.PageControl1->setCurrentIndex(2);
            QApplication::processEvents();
            w.grab().save(QString("%1/%2.png").arg(dir, Name));
        }
    }
    // The writes the module was to get: Mem at the addresses of Order.
    static std::vector<TWrite> Expected(const std::vector<int>& Order, const std::array<uint8_t, 256>& Mem)
    {
        std::vector<TWrite> r;
        for (int a : Order) r.push_back({1, uint8_t(a), Mem[size_t(a)]});
        return r;
    }
    std::vector<TWrite> PlugWrites()
    {
        std::vector<TWrite> r;
        for (const auto& w : model->Writes)
            if (w.Target == 1) r.push_back(w);
        return r;
    }

    std::vector<std::string> Boxes; // the message boxes of the last Run
    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
};
