// Whether a platform can start, decided before the application is made: the
// platforms QT_QPA_PLATFORM lists or Qt would pick, whether each is installed,
// and whether the display it needs answers.
#include "foundation/ui/uDisplayCheck.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "foundation/tests/TempSettings.h"

namespace {

class DisplayCheck : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            Save(name, "");
    }
    void TearDown() override
    {
        if (FListener >= 0) ::close(FListener);
        TTempSettings::TearDown();
    }
    // A compositor's socket in the runtime folder that accepts connections.
    void Listen(const std::string& sName)
    {
        const std::string path = Dir() + "/run/" + sName;
        FListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(FListener, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof(addr.sun_path));
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(::listen(FListener, 4), 0);
    }
    int FListener = -1;
};

// A display number no X server here serves.
std::string UnservedDisplay()
{
    int x = 190;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(x))) ++x;
    return ":" + std::to_string(x);
}

TEST_F(DisplayCheck, CandidatesInQtsOrder)
{
    EXPECT_EQ(PlatformCandidates(), std::vector<std::string>{"xcb"});
    Save("XDG_SESSION_TYPE", "wayland");
    EXPECT_EQ(PlatformCandidates(), (std::vector<std::string>{"wayland", "xcb"}));
    // What QT_QPA_PLATFORM lists replaces them, by name without options.
    Save("QT_QPA_PLATFORM", "XCB;;offscreen:size=640x480");
    EXPECT_EQ(PlatformCandidates(), (std::vector<std::string>{"xcb", "offscreen"}));
}

TEST_F(DisplayCheck, ANamedPlatformStartsOnlyWhereItsDisplayAnswers)
{
    const std::set<std::string> all{"xcb", "wayland", "wayland-egl", "offscreen", "vnc"};
    const std::string x = UnservedDisplay();
    Listen("wl-test");
    const std::string notSet = "DISPLAY or WAYLAND_DISPLAY is not set";
    struct TCase {
        const char *sPlatform, *sSession;
        std::string sDisplay, sWayland;
        std::set<std::string> installed;
        bool bAvailable;
        std::string sReason;
    } cases[] = {
        {"", "", "", "", all, false, notSet},
        {"xcb", "", "", "", all, false, notSet},
        {"wayland", "", "", "", all, false, notSet},
        {"", "", x, "", all, false, "the display \"" + x + "\" cannot be reached"},
        {"xcb", "", x, "", all, false, "the display \"" + x + "\" cannot be reached"},
        {"nosuch", "", "", "", all, false, "the platform \"nosuch\" is not installed"},
        {"xcb", "", "", "", {"offscreen"}, false, "the platform \"xcb\" is not installed"},
        // A compositor that listens, named or found as Qt would pick it.
        {"wayland", "", "", "wl-test", all, true, ""},
        {"wayland-egl", "", "", "wl-test", all, true, ""},
        {"", "", x, "wl-test", all, true, ""},
        {"wayland", "", "", "wl-gone", all, false, "the display \"wl-gone\" cannot be reached"},
        // Wayland only because of the session, and not installed: the X reason.
        {"", "wayland", x, "", {"xcb", "offscreen"}, false, "the display \"" + x + "\" cannot be reached"},
        // The platforms that need no display, alone or after one that fails.
        {"offscreen", "", "", "", all, true, ""},
        {"vnc", "", "", "", all, true, ""},
        {"nosuch;offscreen", "", "", "", all, true, ""},
        {"xcb;offscreen", "", x, "", all, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.sPlatform) + " DISPLAY=" + c.sDisplay + " WAYLAND_DISPLAY=" + c.sWayland);
        Save("QT_QPA_PLATFORM", c.sPlatform);
        Save("XDG_SESSION_TYPE", c.sSession);
        Save("DISPLAY", c.sDisplay);
        Save("WAYLAND_DISPLAY", c.sWayland);
        const TDisplayCheck r = CheckDisplay(c.installed);
        EXPECT_EQ(r.bAvailable, c.bAvailable);
        EXPECT_EQ(r.sReason, c.sReason);
    }
}

// The plugins this system's Qt has, by their keys: the offscreen platform that
// the command-line jobs run on is among them.
TEST_F(DisplayCheck, InstalledPlatformsAreReadFromQtsPluginFolder)
{
    const std::set<std::string> keys = InstalledPlatforms();
    EXPECT_TRUE(keys.count("offscreen")) << ::testing::PrintToString(keys);
    Save("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(CheckDisplay().bAvailable);
}

} // namespace
