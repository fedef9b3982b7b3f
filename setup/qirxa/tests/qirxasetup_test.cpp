/*
 * Checks the set-up's texts, state flags, error groups and number parsing as plain function calls,
 * with no window and no device. Each test passes fixed values and compares the returned text, flag
 * or enum value. The tests share no state, so their order does not matter. The German strings are
 * compared letter by letter, so a text reworded in the set-up has to change here too.
 */
#include "setup/qirxa/uQirXaSetup.h"

#include <gtest/gtest.h>

namespace {

using namespace qirxasetup;

TEST(QirXaSetupTexts, JobTextsAndUnknownJobs)
{
    EXPECT_EQ(JobStartText(1), "Basisstation wird gelesen..");
    EXPECT_EQ(JobDoneText(5), "Einstellungen erfolgreich geschrieben..");
    EXPECT_EQ(JobDoneText(9), "Bassisstation erfolgreich beschrieben..");
    // job 3 is the online poll: the set-up has no text of its own for it
    EXPECT_EQ(JobStartText(3), "?");
    EXPECT_EQ(JobDoneText(3), "OK");
    EXPECT_EQ(JobStartText(0), "?");
}

TEST(QirXaSetupTexts, IdentityTexts)
{
    qirxa::TQirSensor s;
    s.id_class = 0x6609;
    s.id_version = 0x0103;
    EXPECT_EQ(SensorIdText(s), "QirXaSM V1.3");
    s.id_class = 0x1234;
    // High byte 255 and low byte 0 show that both halves print as plain decimals; class 0x1234 has
    // no name and appears as 4660.
    s.id_version = 0xFF00;
    EXPECT_EQ(SensorIdText(s), "[4660] V255.0");
    EXPECT_EQ(BaseClassText(0x6608), "QirXaBS");
    EXPECT_EQ(BaseClassText(0x6606), "[26118]");
    EXPECT_EQ(BaseVersionText(0x0102, 0x0100), "V1.2 [1.0]");
    EXPECT_EQ(SensorTabCaption(0, 880011), "Sensor 1, SN880011");
}

TEST(QirXaSetupStates, WhatEachStateShows)
{
    // The first three wsSelected rows vary one input at a time: the internal flag brings the
    // internal page, a second sensor takes away the settings page.
    struct {
        int state;
        bool intern;
        int sensors;
        bool busy, hidden, clear, sensorTab, internPage, settingsPage;
    } const cases[] = {
        {wsIdle, true, 1, false, true, false, false, false, false},
        {wsListJob, true, 1, true, true, true, false, false, false},
        {wsSelected, false, 1, false, false, false, true, false, true},
        {wsSelected, true, 1, false, false, false, true, true, true},
        {wsSelected, true, 2, false, false, false, true, true, false},
        {wsSelected, false, 0, false, false, false, true, false, true},
        {wsSensorJob, false, 2, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const TStateView v = StateView(c.state, c.intern, c.sensors);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " intern " << c.intern << " sensors " << c.sensors);
        EXPECT_EQ(v.bBusy, c.busy);
        EXPECT_EQ(v.bTabsHidden, c.hidden);
        EXPECT_EQ(v.bClearList, c.clear);
        EXPECT_EQ(v.bSensorTab, c.sensorTab);
        EXPECT_EQ(v.bInternPage, c.internPage);
        EXPECT_EQ(v.bSettingsPage, c.settingsPage);
    }
    EXPECT_TRUE(StateView(wsSensorJob, false, 1).bTabsUnchanged);
    // Jobs 1, 2 and 8 concern the whole sensor list; the others leave the list and its tabs
    // standing.
    for (int job : {1, 2, 8}) EXPECT_EQ(RunningState(job), wsListJob) << job;
    for (int job : {4, 5, 6, 7, 9}) EXPECT_EQ(RunningState(job), wsSensorJob) << job;
}

TEST(QirXaSetupErrors, HowACodeIsReported)
{
    for (int code : {2, 4, 5, 7, 15, 30, 41, 42, 43}) EXPECT_EQ(ErrorKind(code), ekExceptionText) << code;
    EXPECT_EQ(ErrorKind(3), ekCancelled);
    // Codes such as -1 and 99 take the default branch, so an unknown code still counts as a
    // failure.
    for (int code : {0, 1, 6, 21, 44, 99, -1}) EXPECT_EQ(ErrorKind(code), ekFailed) << code;
}

TEST(QirXaSetupEntries, RangeChecks)
{
    // Each limit is tried at its maximum and one above it, where a digit-by-digit range check is
    // easiest to get wrong.
    struct {
        const char* text;
        uint64_t max;
        bool ok;
        uint64_t value;
    } const cases[] = {
        {"0", cMaxType, true, 0},
        {"255", cMaxType, true, 255},
        {"256", cMaxType, false, 0},
        {"65535", cMaxPoweroff, true, 65535},
        {"65536", cMaxPoweroff, false, 0},
        {"4294967295", cMaxSerial, true, 4294967295ull},
        {"4294967296", cMaxSerial, false, 0},
        {"99999999999999999999", cMaxSerial, false, 0}, // would wrap a 64-bit number
        {"00042", cMaxType, true, 42},
        {"", cMaxType, false, 0},
        {"-1", cMaxType, false, 0},
        {"+1", cMaxType, false, 0},
        {" 1", cMaxType, false, 0},
        {"1.5", cMaxPoweroff, false, 0},
        {"12a", cMaxPoweroff, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 777, so an untouched value can be told from one set to 0.
        uint64_t v = 777;
        EXPECT_EQ(ParseUnsigned(c.text, c.max, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 777u) << '"' << c.text << "\": a refused entry leaves the value alone";
    }
    EXPECT_EQ(RangeMessage("Typ", 255), "Typ: nur ganze Zahlen von 0 bis 255 !");
}

} // namespace
