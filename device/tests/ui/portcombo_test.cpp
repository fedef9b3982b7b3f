/*
 * Runs a port search with a fake prober, fills a real QComboBox from its results and reads the
 * choice back. The search state is shared by the process, so the command line and hooks are set
 * before the start, and the box is filled only after every port has reported.
 */
#include "device/ui/uPortCombo.h"
#include "foundation/uWinTools1V4.h"

#include <gtest/gtest.h>

namespace {

class TNamedProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& p) override
    {
        // This port fails both probes, so it must not show up in the box.
        if (p.port == "ttyUSB9") return void(p.error = mpeCOM);
        p.id_sn = p.port == "ttyUSB0" ? 100 : 200;
        p.id_name = p.port == "ttyUSB0" ? "Kühlhaus" : "";
        p.error = mpeOK;
    }
    void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }
};

TEST(PortComboBox, FillsAQComboBoxAndReadsTheChoiceBack)
{
    ResetPortSearch();
    SetCommandLine(std::vector<std::string>{"prog", "p:ttyUSB1"});
    PortSearchHooks().Prober = std::make_shared<TNamedProber>();
    PortSearchHooks().EnumPorts = [] {
        return std::vector<TSerialPortEntry>{{"ttyUSB0", true}, {"ttyUSB9", true}, {"ttyUSB1", true}};
    };
    TQueueWindow win;
    ASSERT_EQ(StartPortSearch(win.Handle(), mptSEARCH_ALL), 3);
    // One message arrives per port.
    for (int i = 0; i < 3; ++i) {
        TMessage m;
        ASSERT_TRUE(win.Queue().Wait(m, 10000));
    }
    QComboBox box;
    box.addItem("old entry");
    TPortComboBox combo(&box);
    FillPortCombo(combo);
    // The old entry is gone too.
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0).toStdString(), "ttyUSB0, SN100, Kühlhaus");
    // An empty name drops its comma as well.
    EXPECT_EQ(box.itemText(1).toStdString(), "ttyUSB1, SN200");
    EXPECT_EQ(box.currentIndex(), 1); // the port of the switch "p:"
    // The data is 2, matching the port's place in the enumerated list, not its row 1.
    EXPECT_EQ(box.itemData(1).toInt(), 2);

    box.setCurrentIndex(0);
    std::string text, port;
    GetSelectedPort(combo, text, port);
    EXPECT_EQ(port, "ttyUSB0");
    EXPECT_EQ(text, "ttyUSB0, SN100, Kühlhaus");
    ResetPortSearch();
}

} // namespace
