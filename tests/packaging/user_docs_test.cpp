// The user docs (README, docs/reference.md) and the man page tell users the
// same thing the program does: the outcome messages word for word, and the
// udev rule the package ships.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/last_written.h"
#include "session/device_context.h"
#include "session/keyboard_status_tracker.h"
#include "tests/source_file.h"

namespace {

// The rule lines of the shipped rule file, without comments and blank lines.
std::vector<std::string> ShippedRuleLines() {
    std::istringstream in(ReadSourceFile("packaging/70-quillo.rules"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

TEST(UserDocs, ReferenceTableQuotesEveryOutcomeMessageExactly) {
    const std::string reference = ReadSourceFile("docs/reference.md");
    const UploadOutcome outcomes[] = {
        UploadOutcome::NewMapActivated,
        UploadOutcome::StandardMapRestored,
        UploadOutcome::FnLayerRestored,
        UploadOutcome::KeyboardNotFound,
        UploadOutcome::AccessDenied,
        UploadOutcome::WriteOpenFailed,
        UploadOutcome::WriteFailed,
        UploadOutcome::Busy,
        UploadOutcome::RecordNotMarked,
    };
    for (UploadOutcome outcome : outcomes) {
        // A table cell of its own: "| <message> |".
        const std::string cell = "| " + std::string(UploadOutcomeMessage(outcome)) + " |";
        EXPECT_NE(reference.find(cell), std::string::npos) << "docs/reference.md lacks the message " << cell;
    }
}

TEST(UserDocs, ReferenceListsEveryStatusLineText) {
    const std::string reference = ReadSourceFile("docs/reference.md");
    // The lines as the reference shows them: the node as /dev/hidrawN, the reason left to the text after it.
    for (const std::string& text :
         {FillTemplate(WritableStatusText, {"/dev/hidrawN"}), FillTemplate(NoPermissionStatusText, {"/dev/hidrawN"}),
          FillTemplate(OpenFailedStatusText, {"/dev/hidrawN", ""}), std::string(NotConnectedStatusText),
          std::string(HowToFixLinkText), std::string(KeyboardBusyStatus)}) {
        EXPECT_NE(reference.find(text), std::string::npos) << "docs/reference.md lacks " << text;
    }
}

// The fix dialog copies the same commands the README's install step and the
// reference's keyboard access give, and shows the rule the reference shows.
TEST(UserDocs, AccessFixCommandsAreTheDocs) {
    for (const char* doc : {"README.md", "docs/reference.md"}) {
        const std::string text = ReadSourceFile(doc);
        std::string_view commands = AccessFixCommands;
        while (!commands.empty()) {
            const std::size_t end = commands.find('\n');
            const std::string_view line = commands.substr(0, end);
            EXPECT_NE(text.find(line), std::string::npos) << doc << " lacks " << line;
            commands.remove_prefix(end == std::string_view::npos ? commands.size() : end + 1);
        }
    }
    EXPECT_NE(ReadSourceFile("docs/reference.md").find(AccessRuleLine), std::string::npos);
}

TEST(UserDocs, PermissionMessageNamesTheShippedRuleAndHowToApplyIt) {
    const std::string message(UploadOutcomeMessage(UploadOutcome::AccessDenied));
    for (const char* part : {"70-quillo.rules", "重新插拔键盘", "udevadm control --reload-rules && udevadm trigger"}) {
        EXPECT_NE(message.find(part), std::string::npos) << "the permission message lacks " << part;
    }
    // The README's install steps give the same reload command the message does.
    const std::string readme = ReadSourceFile("README.md");
    EXPECT_NE(readme.find("sudo udevadm control --reload-rules && sudo udevadm trigger"), std::string::npos);
}

TEST(UserDocs, ReferenceAndManPageShowTheRuleThePackageShips) {
    const std::vector<std::string> rules = ShippedRuleLines();
    ASSERT_EQ(rules.size(), 1u);
    const std::string reference = ReadSourceFile("docs/reference.md");
    const std::string man_page = ReadSourceFile("packaging/quillo.1.in");
    EXPECT_NE(reference.find("\n" + rules[0] + "\n"), std::string::npos) << "docs/reference.md shows another rule";
    EXPECT_NE(man_page.find("\n" + rules[0] + "\n"), std::string::npos) << "quillo.1 shows another rule";
}
TEST(UserDocs, ReferenceQuotesEveryTextOfTheRecordOfWrites) {
    const std::string reference = ReadSourceFile("docs/reference.md");
    // The line under the commands is checked whole, in both languages, with
    // the window's translations (WindowTexts.ReferenceTablesGiveTheEnglishOfEachMessage).
    for (const std::string& text :
         {std::string(LastWrittenUncertain), std::string(NothingWrittenRecorded), std::string(NoLastWrittenMapMessage),
          std::string(LastWrittenNotOpenedMessage), FillTemplate(RecordNotKeptStatus, {"and the reason"}),
          FillTemplate(RecordIgnoredStatus, {"and the reason"})}) {
        EXPECT_NE(reference.find(text), std::string::npos) << "docs/reference.md lacks " << text;
    }
}

}  // namespace
