/*
 * Drives keyboard searches over a simulated keyboard and checks what each one leaves behind: the
 * result, the log lines, the paths opened for writing, the link's handle and error, and the
 * prompts. The table goes through FindKeyboard, which first takes the ids from the page's edits
 * and then searches, logging its steps. The cases with two keyboards call SearchKeyboard directly,
 * with the ids put into the link by the test. A successful search leaves its write handle open in
 * the link until the next search or CloseDeviceHandles, so the tests also compare the count of
 * open handles.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iterator>

#include "tests/keyboard_descriptors.h"
#include "tests/session/session_test_support.h"

namespace {

const std::string KeyboardPath = SimulatedKeyboard::KeyboardPath;
constexpr HidIds KeyboardIds = SimulatedKeyboard::KeyboardIds;

// One row of the search table: Setup prepares a fresh simulated keyboard, and the members after it
// are the state expected once the search returns.
struct SearchCase {
    const char* Name;
    // Runs before the search; an empty body leaves the simulated keyboard plugged in and free of
    // faults.
    std::function<void(SimulatedKeyboard&)> Setup;
    SearchResult Found;
    // clang-format off
    std::vector<std::string_view> Status;   // messages, in order
    bool WriteOpen;                          // write handle left open
    int WriteOpenErrno;                      // cause kept when it failed
    // Holds opens that succeeded, even if the device was then turned away. Unreadable ids give the
    // path here with WriteOpen false, while a refused open (EBUSY, EACCES) gives no entry.
    std::vector<std::string> WriteOpens;     // paths opened for writing
    // clang-format on
    std::vector<ShownMessage> Shown;
};

// Also the whole log of a search that matches nothing, since not finding a keyboard adds no line
// of its own.
const std::vector<std::string_view> StartOnly = {SearchStartedStatus};
const std::vector<std::string_view> FoundOpened = {SearchStartedStatus, KeyboardFoundStatus, WriteOpenedStatus};
// Goes with a result of Found: the keyboard was listed, but no write handle is left.
const std::vector<std::string_view> FoundNotOpened = {SearchStartedStatus, KeyboardFoundStatus, WriteOpenFailedStatus};

std::vector<std::uint8_t> MediaDescriptor() {
    return {std::begin(MediaReportDescriptor), std::end(MediaReportDescriptor)};
}

// The step is captured by value, so the returned function stays valid in the table after this call
// has ended.
auto Failing(SimStep step) {
    return [step](SimulatedKeyboard& keyboard) { keyboard.Fail(step); };
}

constexpr SearchResult Found = SearchResult::Found;
constexpr SearchResult NotFound = SearchResult::NotFound;

// Rows follow the member order of SearchCase. Found means only that a matching keyboard was
// listed; the rows whose write open goes wrong still expect it, and tell the failure through the
// log and the kept errno.
std::vector<SearchCase> SearchCases() {
    return {
        {"keyboard present", [](SimulatedKeyboard&) {}, Found, FoundOpened, true, 0, {KeyboardPath}, {}},
        // clang-format off
        {"list fails, with its cause in the log", Failing(SimStep::List), NotFound,
         {SearchStartedStatus, "获取设备列表失败: simulated: the interface list is unavailable"}, false, 0, {}, {}},
        {"no memory for the list", Failing(SimStep::ListOutOfMemory), SearchResult::OutOfMemory, StartOnly, false, 0, {},
         {{std::string(OutOfMemoryMessage), PromptIcon::None}}},
        {"ids of the opened device unreadable", Failing(SimStep::ReadIds), Found, FoundNotOpened, false, ENODEV,
         {KeyboardPath}, {}},
        {"write open fails", Failing(SimStep::WriteOpen), Found, FoundNotOpened, false, EBUSY, {}, {}},
        {"node reused by another device before the open", Failing(SimStep::ReplacedBeforeOpen), Found,
         FoundNotOpened, false, ENODEV, {KeyboardPath}, {}},
        {"write open not permitted", Failing(SimStep::WriteOpenAccess), Found, FoundNotOpened, false, EACCES, {},
         {}},
        // clang-format on
        {"empty list", [](SimulatedKeyboard& k) { k.Unplug(); }, NotFound, StartOnly, false, 0, {}, {}},
        {"only other devices",
         [](SimulatedKeyboard& k) {
             k.Unplug();
             k.AddInterfaceBefore({"/dev/hidraw0", {0x046D, 0xC52B}});
             // The product is the keyboard's 0x7908 but the vendor is not 0x0C45, so a match on
             // the product alone would wrongly find it.
             k.AddInterfaceAfter({"/dev/hidraw1", {0x1234, 0x7908}});
         },
         NotFound,
         StartOnly,
         false,
         0,
         {},
         {}},
        {"vendor matches, product differs, no keyboard",
         [](SimulatedKeyboard& k) {
             k.Unplug();
             // One off the keyboard's product 0x7908, with the right vendor: both ids have to
             // match.
             k.AddInterfaceBefore({"/dev/hidraw3", {0x0C45, 0x7909}});
         },
         // clang-format off
         NotFound, StartOnly, false, 0, {}, {}},
        {"vendor match with other product before the keyboard",
         [](SimulatedKeyboard& k) { k.AddInterfaceBefore({"/dev/hidraw3", {0x0C45, 0x6300}}); }, Found, FoundOpened,
         true, 0, {KeyboardPath}, {}},
        // Of a keyboard's interfaces, the one whose descriptor declares the
        // key-map report takes it, wherever it is listed; without one, the first.
        {"media interface listed first: the one with the feature report is opened",
         [](SimulatedKeyboard& k) { k.AddInterfaceBefore({"/dev/hidraw-media", KeyboardIds, 0x000C, MediaDescriptor(), SimulatedKeyboard::KeyboardPlace}); },
         Found, FoundOpened, true, 0, {KeyboardPath}, {}},
        {"media interface listed last: the one with the feature report is opened",
         [](SimulatedKeyboard& k) { k.AddInterfaceAfter({"/dev/hidraw-media", KeyboardIds, 0x000C, MediaDescriptor(), SimulatedKeyboard::KeyboardPlace}); },
         Found, FoundOpened, true, 0, {KeyboardPath}, {}},
        {"no interface declares the report: the first match is opened",
         [](SimulatedKeyboard& k) {
             // Removes the simulated keyboard's own interface, which declares the report. The two
             // added below have the right ids and one place, and neither declares it, so the list
             // order decides and /dev/hidraw-first is opened.
             k.Unplug();
             k.AddInterfaceBefore({"/dev/hidraw-first", KeyboardIds, 0x000C, MediaDescriptor(), "usb-0:3"});
             k.AddInterfaceAfter({"/dev/hidraw-second", KeyboardIds, 0xFF00, std::nullopt, "usb-0:3"});
         },
         Found, FoundOpened, true, 0, {"/dev/hidraw-first"}, {}},
        // clang-format on
    };
}

TEST(FindKeyboard, EveryStepAndNeighbourhood) {
    for (const SearchCase& c : SearchCases()) {
        SCOPED_TRACE(c.Name);
        // A new page for each case, so faults, log lines and open handles do not carry over into
        // the next.
        TestPage page;
        c.Setup(page.Keyboard);

        EXPECT_EQ(FindKeyboard(page.Context), c.Found);

        std::vector<std::string> expected_lines;
        // The page's clock stands still at 09:05:07, so each expected line gets the same stamp.
        for (std::string_view message : c.Status) expected_lines.push_back(Stamped(message));
        EXPECT_EQ(page.StatusLines(), expected_lines);
        EXPECT_EQ(page.Keyboard.WriteOpens(), c.WriteOpens);
        EXPECT_EQ(page.Link.WriteHandle != HidHandle::None, c.WriteOpen);
        // Zero unless the write open went wrong. ENODEV is expected where the node did open but
        // its ids could not be read or were another device's.
        EXPECT_EQ(page.Link.WriteOpenError.Code, c.WriteOpenErrno);
        EXPECT_EQ(page.Prompt.Shown, c.Shown);
        // A device opened and turned away is closed again; only the write
        // handle stays open.
        EXPECT_EQ(page.Keyboard.OpenHandleCount(), c.WriteOpen ? 1 : 0);
        EXPECT_EQ(page.Keyboard.MisuseCount(), 0);
        // The ids were read and written back in canonical form.
        EXPECT_EQ(page.Link.VendorId, 0x0C45u);
        EXPECT_EQ(page.Link.ProductId, 0x7908u);
        EXPECT_EQ(page.VendorEdit.Content, "0C45");
        EXPECT_EQ(page.ProductEdit.Content, "7908");
    }
}

TEST(FindKeyboard, FreshPageWithoutKeyboardLogsExactlyOneLine) {
    TestPage page;
    page.Keyboard.Unplug();
    EXPECT_NE(Found, FindKeyboard(page.Context));
    // Compares the whole sink instead of split lines, so an extra line, a wrong stamp or a missing
    // CR LF fails here.
    EXPECT_EQ(page.Sink.Content, "开始查找设备 (09:05:07)\r\n");
}

TEST(FindKeyboard, FoundAndOpenedLogsThreeLinesEachWithItsOwnTime) {
    TestPage page;
    // The log below writes to the page's sink but has this clock: three lines take 57, 58 and 59.
    // A second reading of the clock within one line would show as a skipped second.
    int tick = 0;
    // The clock moves on by one second per line.
    StatusLog log(page.Sink, [&tick] { return TimeOfDay{23, 59, 57 + tick++}; });
    DeviceContext context{page.Keyboard, page.Link, page.Ids, log, page.Prompt};
    EXPECT_EQ(Found, FindKeyboard(context));
    EXPECT_EQ(page.Sink.Content,
              "开始查找设备 (23:59:57)\r\n"
              "设备已经找到 (23:59:58)\r\n"
              "写访问打开设备成功 (23:59:59)\r\n");
}

TEST(FindKeyboard, DevicePathIsOfTheInterfaceFound) {
    // The paths of other devices are never read: the list holds only
    // interfaces with the ids.
    TestPage page;
    page.Keyboard.Unplug();
    page.Keyboard.AddInterfaceBefore({"/dev/hidraw0", {1, 2}});
    page.Keyboard.AddInterfaceAfter({"/dev/hidraw9", {3, 4}});
    EXPECT_NE(Found, FindKeyboard(page.Context));
    EXPECT_EQ(page.Link.DevicePath, "");

    // Needs a new page, as the keyboard of the first is unplugged. Here another device is listed
    // after the keyboard and must not displace its path.
    TestPage with_keyboard;
    with_keyboard.Keyboard.AddInterfaceAfter({"/dev/hidraw9", {3, 4}});
    EXPECT_EQ(Found, FindKeyboard(with_keyboard.Context));
    EXPECT_EQ(with_keyboard.Link.DevicePath, KeyboardPath);
}

TEST(FindKeyboard, NextSearchClosesTheWriteHandleLeftOpen) {
    // The hidden "写入设备" button searches alone and leaves the keyboard open.
    TestPage page;
    ASSERT_EQ(Found, FindKeyboard(page.Context));
    // Kept for comparison: the second search must end with a handle of its own, not with this one.
    const HidHandle first = page.Link.WriteHandle;
    ASSERT_EQ(Found, FindKeyboard(page.Context));
    EXPECT_NE(page.Link.WriteHandle, first);
    // One open handle after two searches shows that the second closed the first's; a leak would
    // give two.
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 1);
    // Three lines for each of the two searches, since a new search does not clear the log.
    EXPECT_EQ(page.StatusLines().size(), 6u);
    // Closing must do both: release the handle at the device and reset the link to None, so that
    // the link does not keep a stale handle.
    CloseDeviceHandles(page.Keyboard, page.Link);
    EXPECT_EQ(page.Link.WriteHandle, HidHandle::None);
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
    EXPECT_EQ(page.Keyboard.MisuseCount(), 0);
}

TEST(FindKeyboard, MalformedIdsAreToldAndTheSearchGoesOnWithTheIdsReadLast) {
    TestPage page;
    // This first search stores 0x0C45 and 0x7908 in the link. The second one falls back on them
    // when both edits are malformed, which is why it still finds the keyboard.
    ASSERT_EQ(Found, FindKeyboard(page.Context));
    CloseDeviceHandles(page.Keyboard, page.Link);

    // Rejected because it does not start with a hex digit; the product below is rejected because
    // its five characters exceed the four allowed.
    page.VendorEdit.Content = "G1";
    page.ProductEdit.Content = "79080";
    EXPECT_EQ(Found, FindKeyboard(page.Context));
    // Both warnings come from one search, vendor first: a malformed vendor id does not keep the
    // product from being read.
    const std::vector<ShownMessage> expected = {
        {std::string(VendorIdFormatMessage), PromptIcon::Warning},
        {std::string(ProductIdFormatMessage), PromptIcon::Warning},
    };
    EXPECT_EQ(page.Prompt.Shown, expected);
    EXPECT_EQ(page.VendorEdit.FocusRequests, 1);
    EXPECT_EQ(page.ProductEdit.FocusRequests, 1);
    // A rejected text stays as typed and is not overwritten with the id still in use.
    EXPECT_EQ(page.VendorEdit.Content, "G1");
    CloseDeviceHandles(page.Keyboard, page.Link);
}

// A search's steps, unheard.
class QuietObserver : public SearchObserver {
public:
    // The bodies are empty because the cases below judge a search by its result and the link, not
    // by a log.
    void SearchStarted() override {}
    void ListFailed(const HidError&) override {}
    void KeyboardFound() override {}
    void WriteOpened() override {}
    void WriteOpenFailed(const HidError&) override {}
};

// A second keyboard of the same model: plugged in elsewhere, with two
// interfaces (media first) and a serial number.
void AddTwin(SimulatedKeyboard& keyboard) {
    // The media interface comes first, so taking the first interface of this place would open the
    // wrong node. The shared place and serial number make the two interfaces one keyboard.
    keyboard.AddInterfaceAfter({"/dev/hidraw-twin-media", KeyboardIds, 0x000C, MediaDescriptor(), "usb-0:2", "T1"});
    keyboard.AddInterfaceAfter({"/dev/hidraw-twin", KeyboardIds, 0xFF00, KeyMapReportDescriptor(), "usb-0:2", "T1"});
}

TEST(FindKeyboard, SeveralKeyboardsAreTakenOnlyWhenNamedOrWhenTheFirstWillDo) {
    struct Case {
        const char* Name;
        // A place, a full name or the node of one of the keyboard's interfaces; empty when none is
        // asked for.
        std::string Wanted;
        // Settles only a search with no keyboard wanted. With a wanted one that is not there the
        // result is NotNamed even when this is true, and no other is taken instead.
        bool FirstOfSeveral;
        SearchResult Result;
        std::vector<std::string> WriteOpens;
        std::string Taken;
    };
    // The name is the place followed by the serial number. The simulated keyboard has none listed,
    // so its name is its place alone.
    const std::string twin = "usb-0:2 serial T1";
    const Case cases[] = {
        {"none wanted: none taken", "", false, SearchResult::Several, {}, ""},
        {"none wanted, the first will do", "", true, Found, {KeyboardPath}, SimulatedKeyboard::KeyboardPlace},
        {"by its place", "usb-0:2", false, Found, {"/dev/hidraw-twin"}, twin},
        {"by its name", twin, false, Found, {"/dev/hidraw-twin"}, twin},
        // Its media node names the keyboard; the reports still go where they land.
        {"by the node of another of its interfaces", "/dev/hidraw-twin-media", false, Found, {"/dev/hidraw-twin"},
         twin},
        {"by the first one's node", KeyboardPath, false, Found, {KeyboardPath}, SimulatedKeyboard::KeyboardPlace},
        {"a place where none is", "usb-0:9", true, SearchResult::NotNamed, {}, ""},
        {"a node of another device", "/dev/hidraw0", true, SearchResult::NotNamed, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestPage page;
        AddTwin(page.Keyboard);
        // Listed first, with the right vendor and the key-map report but another product. It must
        // be neither opened nor named, even when its node is the one wanted.
        page.Keyboard.AddInterfaceBefore({"/dev/hidraw0", {0x0C45, 0x6300}, 0x0001, KeyMapReportDescriptor(), "usb-0:5"});
        page.Link.Wanted = c.Wanted;
        // SearchKeyboard is called here without an id source, so the ids to look for have to be in
        // the link beforehand.
        page.Link.VendorId = KeyboardIds.VendorId;
        page.Link.ProductId = KeyboardIds.ProductId;
        QuietObserver observer;
        EXPECT_EQ(SearchKeyboard(page.Keyboard, page.Link, observer, c.FirstOfSeveral), c.Result);
        EXPECT_EQ(page.Keyboard.WriteOpens(), c.WriteOpens);
        EXPECT_EQ(page.Link.KeyboardName, c.Taken);
        // Both names are reported in list order whatever the result, so also for Several and
        // NotNamed. The twin's two interfaces give one name.
        EXPECT_EQ(page.Link.KeyboardNames, (std::vector<std::string>{SimulatedKeyboard::KeyboardPlace, twin}));
        CloseDeviceHandles(page.Keyboard, page.Link);
    }
}

TEST(FindKeyboard, MinusOneNeverMatchesAndItsCanonicalTextIsRejectedNextTime) {
    TestPage page;
    // Parsed as 0xFFFFFFFF, which no 16-bit USB id can equal, so the search matches nothing
    // although the text itself is accepted.
    page.VendorEdit.Content = "-1";
    EXPECT_NE(Found, FindKeyboard(page.Context));
    EXPECT_EQ(page.Link.VendorId, 0xFFFFFFFFu);
    EXPECT_EQ(page.VendorEdit.Content, "FFFFFFFF");
    EXPECT_TRUE(page.Prompt.Shown.empty());

    // The canonical text has eight digits, over the limit of four, so this search rejects what the
    // previous one wrote. The stored id stays 0xFFFFFFFF and still matches nothing.
    EXPECT_NE(Found, FindKeyboard(page.Context));
    ASSERT_EQ(page.Prompt.Shown.size(), 1u);
    EXPECT_EQ(page.Prompt.Shown[0].Text, VendorIdFormatMessage);
    EXPECT_EQ(page.Link.VendorId, 0xFFFFFFFFu);
}

}  // namespace
