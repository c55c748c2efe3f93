#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "device/hidapi_backend.h"
#include "device/keyboard_search.h"
#include "device/remap_report.h"

namespace {

// A plain file where a device node is expected.
struct ScratchNode {
    explicit ScratchNode(mode_t mode) {
        char name[] = "/tmp/quillo-hidraw-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        Path = name;
        chmod(name, mode);
    }
    ~ScratchNode() { std::remove(Path.c_str()); }
    std::string Path;
};

TEST(HidapiPlatform, ListsWhateverIsPresentWithTheIdsAskedFor) {
    HidapiPlatform platform;
    const HidResult<std::vector<HidInterface>> all = platform.Enumerate({0, 0});  // 0: any id
    ASSERT_TRUE(all.Ok()) << all.Error.Text;
    for (const HidInterface& interface : all.Value) {
        EXPECT_FALSE(interface.Path.empty());
        // Each listed interface is listed again when its own ids are asked for.
        const HidResult<std::vector<HidInterface>> own = platform.Enumerate(interface.Ids);
        ASSERT_TRUE(own.Ok()) << own.Error.Text;
        bool listed_again = false;
        for (const HidInterface& again : own.Value) {
            EXPECT_EQ(again.Ids.VendorId, interface.Ids.VendorId);
            EXPECT_EQ(again.Ids.ProductId, interface.Ids.ProductId);
            listed_again = listed_again || again.Path == interface.Path;
        }
        EXPECT_TRUE(listed_again) << interface.Path;
    }
}

TEST(HidapiPlatform, MissingPathKeepsItsCause) {
    HidapiPlatform platform;
    const HidResult<HidHandle> write = platform.Open("/dev/quillo-no-such-hidraw");
    EXPECT_EQ(write.Error.Code, ENOENT);
    EXPECT_FALSE(write.Error.Text.empty());
    EXPECT_EQ(write.Value, HidHandle::None);
    EXPECT_EQ(platform.ProbeWriteAccess("/dev/quillo-no-such-hidraw").Code, ENOENT);
}

TEST(HidapiPlatform, NoneHandleIsRefusedWithoutReachingHidapi) {
    HidapiPlatform platform;
    const RemapReport report = BuildRemapReport(FactoryStdTable, 0);
    EXPECT_EQ(platform.SetFeatureReport(HidHandle::None, report).Code, EBADF);
    EXPECT_EQ(platform.ReadIds(HidHandle::None).Error.Code, EBADF);
    platform.Close(HidHandle::None);
}

TEST(HidapiPlatform, NodeThatIsNoHidrawDeviceIsRefusedWithACause) {
    // hidapi itself crashes on a node that answers no hidraw ioctl, so such a
    // node must be refused before it gets there: a plain file, and a character
    // device of another kind.
    ScratchNode file(0600);
    for (const std::string& path : {file.Path, std::string("/dev/null")}) {
        HidapiPlatform platform;
        const HidResult<HidHandle> write = platform.Open(path);
        EXPECT_EQ(write.Error.Code, ENOTTY) << path;
        EXPECT_EQ(write.Value, HidHandle::None) << path;
        EXPECT_NE(write.Error.Text.find(path), std::string::npos) << write.Error.Text;
    }
    HidapiPlatform platform;
    EXPECT_EQ(platform.ProbeWriteAccess(file.Path).Code, 0);
}

// Runs check in a child process and yields its exit status (0 = passed).
template <typename Check>
int InChild(Check check) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(check());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Open for writing and the access probe as a user without rights to the node.
int PermissionCodesAsUnprivilegedUser(const std::string& path, int& probe_code) {
    HidapiPlatform platform;
    probe_code = platform.ProbeWriteAccess(path).Code;
    return platform.Open(path).Error.Code;
}

TEST(HidapiPlatform, PermissionDeniedIsToldApart) {
    ScratchNode node(0600);
    if (geteuid() != 0) {
        chmod(node.Path.c_str(), 0400);
        int probe = 0;
        EXPECT_EQ(PermissionCodesAsUnprivilegedUser(node.Path, probe), EACCES);
        EXPECT_EQ(probe, EACCES);
        return;
    }
    // Root may open anything: ask from a child that has given up root.
    const int status = InChild([&node] {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 100;
        int probe = 0;
        const int open_code = PermissionCodesAsUnprivilegedUser(node.Path, probe);
        return open_code == EACCES && probe == EACCES ? 0 : 1;
    });
    if (status == 100) GTEST_SKIP() << "cannot drop root here";
    EXPECT_EQ(status, 0);
}

TEST(HidapiPlatform, OnlyTheWholeReportIsAWrittenOne) {
    struct Case {
        int Written;
        int Errno;
        int Code;  // 0: written
        const char* Text;
    };
    const Case cases[] = {
        {65, 0, 0, ""},
        {64, 0, EIO, "short feature report: 64 of 65 bytes"},
        {1, 0, EIO, "short feature report: 1 of 65 bytes"},
        {0, 0, EIO, "short feature report: 0 of 65 bytes"},
        {66, 0, EIO, "short feature report: 66 of 65 bytes"},
        {-1, EPIPE, EPIPE, "ioctl (SFEATURE): Broken pipe"},
        {-1, 0, EIO, "Input/output error"},  // hidapi left no errno: never a success
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Written);
        const std::string hidapi_text = c.Written < 0 && c.Errno != 0 ? "ioctl (SFEATURE): Broken pipe" : "Success";
        const HidError error = FeatureReportResult(c.Written, RemapReportSize, c.Errno, hidapi_text);
        EXPECT_EQ(error.Code, c.Code);
        EXPECT_EQ(error.Text, c.Text);
    }
}

// Counts the steps of a search.
struct CountingObserver : SearchObserver {
    void SearchStarted() override { ++Started; }
    void ListFailed(const HidError&) override { ++ListFailures; }
    void KeyboardFound() override { ++Found; }
    void WriteOpened() override { ++Opened; }
    void WriteOpenFailed(const HidError&) override { ++OpenFailures; }
    int Started = 0, ListFailures = 0, Found = 0, Opened = 0, OpenFailures = 0;
};

TEST(HidapiPlatform, KeyboardSearchRunsOverTheRealStack) {
    HidapiPlatform platform;
    DeviceLink link;
    link.VendorId = 0x0C45;
    link.ProductId = 0x7908;
    CountingObserver steps;
    const SearchResult result = SearchKeyboard(platform, link, steps);
    // Whether a keyboard is attached depends on the machine; the steps agree either way.
    EXPECT_NE(result, SearchResult::OutOfMemory);
    EXPECT_EQ(steps.Started, 1);
    EXPECT_EQ(steps.Found, result == SearchResult::Found ? 1 : 0);
    EXPECT_EQ(steps.Opened + steps.OpenFailures, steps.Found);
    EXPECT_EQ(link.WriteHandle != HidHandle::None, steps.Opened == 1);
    CloseDeviceHandles(platform, link);
    EXPECT_EQ(link.WriteHandle, HidHandle::None);
}

// Each udev event is one change or none: an event without a node (nor a
// DEVNAME) is no change, and leaves the change before it as it was.
TEST(HidapiBackend, EachUdevEventIsItsOwnChange) {
    using Kind = HidChange::Kind;
    struct Case {
        const char* Action;
        const char* Node;
        const char* Devname;
        std::optional<std::pair<Kind, std::string>> Change;
    };
    const Case cases[] = {
        {"add", "/dev/hidraw3", "hidraw3", std::pair{Kind::Added, std::string("/dev/hidraw3")}},
        {"remove", nullptr, "hidraw3", std::pair{Kind::Removed, std::string("/dev/hidraw3")}},
        {"change", nullptr, "/dev/hidraw4", std::pair{Kind::Changed, std::string("/dev/hidraw4")}},
        {nullptr, "/dev/hidraw5", nullptr, std::pair{Kind::Changed, std::string("/dev/hidraw5")}},
        {"remove", nullptr, nullptr, std::nullopt},
        {"add", nullptr, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Action != nullptr ? c.Action : "no action") + " " +
                     (c.Node != nullptr ? c.Node : (c.Devname != nullptr ? c.Devname : "no node")));
        const std::optional<HidChange> change = ChangeOfEvent(c.Action, c.Node, c.Devname);
        ASSERT_EQ(change.has_value(), c.Change.has_value());
        if (!change) continue;
        EXPECT_EQ(change->Action, c.Change->first);
        EXPECT_EQ(change->Path, c.Change->second);
    }
}

}  // namespace
