#pragma once
// What the users tests share: a private folder with the users file and the
// installation file, a fake clock at 2012-05-10 14:00, and the current user
// back at its start state before and after each test.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "foundation/tests/TempDir.h"
#include "foundation/uClock.h"
#include "foundation/uInstallConfig.h"
#include "panel/uSecurityUsers.h"

inline TDateTime At(int y, int mo, int d, int h, int mi, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

inline TUserData NewUser(const std::string& name, const std::string& pw, uint16_t days, uint16_t state = 1,
                         uint16_t privilege = 0)
{
    TUserData d;
    d.Name = name;
    d.NewPW = pw;
    d.ValidDays = days;
    d.State = state;
    d.Privilege = privilege;
    return d;
}

class TSecurityFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FClock = std::make_shared<TFakeClock>();
        SetClock(FClock);
        FClock->SetDateTime(At(2012, 5, 10, 14, 0));
        ResetCurrentUser();
        FFile = FDir.Path() + "qir.mus";
        SetInstallConfigFile(FDir.Path() + "qir_install.ini");
    }
    void TearDown() override
    {
        SetClock(nullptr);
        SetInstallConfigFile("");
        ResetCurrentUser();
    }
    void SetAdminSetting(const std::string& value)
    {
        std::ofstream(FDir.Path() + "qir_install.ini") << "[Access]\nAdminPassword=" << value << "\n";
        SetInstallConfigFile(FDir.Path() + "qir_install.ini");
    }
    // A user saved in the users file, as the administration adds one.
    void AddUser(const std::string& name, const std::string& pw, uint16_t days)
    {
        TSecurityUsers users(FFile);
        users.Open();
        ASSERT_TRUE(users.InsertUser(NewUser(name, pw, days)));
    }
    TTempDir FDir;
    std::shared_ptr<TFakeClock> FClock;
    std::string FFile;
};
