// The picture of a map: what the exported SVG, PDF and PNG and the printed
// page show, that the window and the command line draw the same, and bad
// names refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

#include "layouts/page_key_table.h"
#include "layouts/size_layout.h"
#include "tests/scratch_folder.h"
#include "ui/qt_values.h"
#include "ui/sheet/sheet_content.h"
#include "window_test_support.h"

namespace {

// Standard and Fn edits on keys that every size but 61Key shows.
constexpr const char* EditedMap = R"({"format": "quillo-keymap", "version": 1,
  "std": {"Caps": "Ctrl", "A": "B", "Esc": "Del"},
  "fn": {"Caps": "F5", "Q": "F9", "Tab": "Space"}})";

// Used by the window fixture, the geometry helpers and the bad-name cases alike, so that expected
// places are worked out for the layout that is exported. It has to hide at least one caption that
// no shown key carries, or the SVG test stops at its check for an empty list.
constexpr LayoutSize Size = LayoutSize::Key87;
// Compared as a string with the fill attribute, so the spelling counts: lower case, six digits.
const QString ChangedRed = QStringLiteral("#be0000");

struct SvgText {
    QPointF At;  // the baseline's start
    QString Fill;
    QString Text;
};

// Every <text> of an SVG file with its place, through the groups' transforms.
std::vector<SvgText> SvgTexts(const std::string& svg) {
    std::vector<SvgText> texts;
    // The innermost group's transform is at the back. The identity at the bottom serves texts
    // outside any group and keeps back() valid, since each end of a group pops just what its start
    // pushed.
    std::vector<QTransform> groups{QTransform()};
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    const QRegularExpression matrix(QStringLiteral("matrix\\(([^)]*)\\)"));
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("g")) {
            QTransform transform = groups.back();
            // A group without a matrix gives no match and takes over its parent's transform
            // unchanged.
            const QRegularExpressionMatch match = matrix.match(reader.attributes().value(QStringLiteral("transform")));
            if (match.hasMatch()) {
                const QStringList v = match.captured(1).split(QLatin1Char(','));
                if (v.size() == 6) {
                    // Qt maps points as row vectors, so the group's own matrix stands on the left
                    // and is applied first. With a shift by 10 inside a scale of 2, x = 1 goes to
                    // 11 and then 22; the other order would give 12.
                    transform = QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                                           v[4].toDouble(), v[5].toDouble()) *
                                groups.back();
                }
            }
            // Pushed even if nothing was parsed, because the end tag pops without looking.
            groups.push_back(transform);
        } else if (reader.isEndElement() && reader.name() == QLatin1String("g")) {
            groups.pop_back();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("text")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QPointF at(attributes.value(QStringLiteral("x")).toDouble(),
                             attributes.value(QStringLiteral("y")).toDouble());
            const QString fill = attributes.value(QStringLiteral("fill")).toString();
            // Place and fill are taken before this, as readElementText moves the reader on to the
            // end tag. A child element inside the text raises a reader error, which the check
            // after the loop reports.
            texts.push_back({groups.back().map(at), fill, reader.readElementText()});
        }
    }
    // Malformed XML also ends the loop, since atEnd() turns true on an error; this check tells a
    // broken file from one read to its end.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// Looks for the whole text with its baseline's start inside rect, widened by one pixel on each
// side: for a key from x = 10 to 50, starts from 9 to 51 count. The rest of the text may reach
// beyond the key. An empty fill accepts any colour.
bool HasTextIn(const std::vector<SvgText>& texts, const QString& text, const QRectF& rect, const QString& fill = {}) {
    for (const SvgText& t : texts) {
        if (t.Text == text && rect.adjusted(-1, -1, 1, 1).contains(t.At) && (fill.isEmpty() || t.Fill == fill))
            return true;
    }
    return false;
}

// The rectangle around the keys a size shows, in window pixels, from the layout tables.
QRectF ShownBounds(const SizeLayout& layout) {
    QRectF bounds;
    for (int i = 0; i < PageKeyCount; ++i) {
        // Uniting with the null rectangle it starts from gives the other one unchanged, so the
        // bounds are not stretched to the point (0, 0).
        if (layout.IsKeyShown(i)) bounds |= QRectF(DialogUnitsToPixels(layout.KeyRect(KeyGroup::After, i)));
    }
    return bounds;
}

// Where key i is on a layer of the sheet: its place on the page, moved with the whole keyboard.
QRectF KeyOnSheet(const SheetContent& sheet, int layer, int i) {
    const SizeLayout& layout = LayoutOf(Size);
    const QRectF bounds = ShownBounds(layout);
    // The shift that puts the leftmost shown key at the margin and the topmost one at the lower
    // edge of the layer's heading. If the bounds began at x = 20 and the margin were 30, each key
    // would move right by 10.
    const QPointF origin(SheetMargin - bounds.left(),
                         sheet.Layers[static_cast<std::size_t>(layer)].HeadingArea.bottom() - bounds.top());
    return QRectF(DialogUnitsToPixels(layout.KeyRect(KeyGroup::After, i))).translated(origin);
}

// Gives the first key outside the keypad with this caption, so a caption the keypad repeats still
// means the main key; -1 if there is none.
int IndexOf(std::string_view caption) {
    for (const PageKey& key : PageKeyTable()) {
        if (key.Caption == caption && !key.Keypad) return key.Index;
    }
    return -1;
}

// Captions of keys the size hides that no shown key carries.
std::vector<QString> HiddenOnlyCaptions() {
    std::set<std::string_view> shown;
    std::set<std::string_view> hidden;
    for (const PageKey& key : PageKeyTable()) (key.IsHiddenOn(Size) ? hidden : shown).insert(key.Caption);
    std::vector<QString> only;
    for (std::string_view caption : hidden) {
        // A caption on both a shown and a hidden key is in both sets and is dropped here: finding
        // it in the picture would not prove that the hidden key was drawn.
        if (!shown.contains(caption))
            only.push_back(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    }
    return only;
}

// Has pdftotext write to standard output, which "-" asks for, and returns what it wrote.
std::string PdfText(const std::string& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
    // EXPECT, because ASSERT cannot stand in a function that returns a value. If the program
    // cannot be started, the failure is recorded and the text comes back empty.
    EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext (Debian package poppler-utils) did not run";
    return process.readAllStandardOutput().toStdString();
}

// Each test begins with a window showing Size and the edited map opened from a file, so that the
// sheet has changed keys in both layers and a file name for its title.
class SheetExport : public testing::Test {
protected:
    void SetUp() override {
        m_Fixture.Show(Size);
        m_Map = m_Folder.Write("edited.json", EditedMap);
        // A fatal failure in SetUp makes gtest skip the test body. The message is read only when
        // opening failed, so back() relies on a refused map having left one.
        ASSERT_TRUE(m_Fixture.Window->OpenMapFrom(m_Map)) << m_Fixture.Prompter.Messages.back();
    }

    // Through File > Export Picture..., the file dialog answered with name.
    std::string ExportThroughMenu(const std::string& name) {
        const std::string path = m_Folder.File(name);
        // The answer has to be queued before the command runs, as the command asks for the name
        // while it runs.
        m_Fixture.Chooser.Answers.push_back(path);
        m_Fixture.Window->ExportPicture();
        EXPECT_TRUE(m_Fixture.Prompter.Messages.empty()) << m_Fixture.Prompter.Messages.front();
        return path;
    }

    // Declared first and so destroyed last: the folder outlives the window that opened and saved
    // files in it.
    ScratchFolder m_Folder;
    WindowFixture m_Fixture;
    std::string m_Map;
};

TEST_F(SheetExport, SvgNamesEveryShownKeyAtItsPlaceAndTheNewTextsInRed) {
    // The export comes from the same state as the sheet read next; an edit between the two would
    // move the expected texts away from the file.
    const std::vector<SvgText> texts = SvgTexts(ReadFile(ExportThroughMenu("sheet.svg")));
    const SheetContent sheet = m_Fixture.Window->ShownSheet();
    const SizeLayout& layout = LayoutOf(Size);
    // Counted from the layout table and compared with the sheet's keys below, so a surplus key is
    // noticed as well as a missing one.
    int shown = 0;
    for (const PageKey& key : PageKeyTable()) {
        if (!layout.IsKeyShown(key.Index)) continue;
        ++shown;
        // The caption is a string_view, which need not end in a null character, so its length is
        // passed along.
        const QString label = QString::fromUtf8(key.Caption.data(), static_cast<qsizetype>(key.Caption.size()));
        for (int layer : {0, 1}) {
            EXPECT_TRUE(HasTextIn(texts, label, KeyOnSheet(sheet, layer, key.Index)))
                << "layer " << layer << " lacks " << key.Caption << " at its place";
        }
    }
    EXPECT_EQ(sheet.Layers[0].Keys.size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(sheet.Layers[1].Keys.size(), static_cast<std::size_t>(shown));

    struct Changed {
        int Layer;
        const char* Key;
        const char* Shows;
    };
    // In the Fn layer a key shows the function it was given, not the name of the key it came from:
    // the map's "Caps": "F5" is drawn as "previous track" and "Tab": "Space" as "LED ON/OFF".
    for (const Changed& changed : {Changed{0, "Caps", "Ctrl"}, Changed{0, "A", "B"}, Changed{0, "Esc", "Del"},
                                   Changed{1, "Caps", "previous track"}, Changed{1, "Tab", "LED ON/OFF"}}) {
        EXPECT_TRUE(HasTextIn(texts, QString::fromUtf8(changed.Shows),
                              KeyOnSheet(sheet, changed.Layer, IndexOf(changed.Key)), ChangedRed))
            << "layer " << changed.Layer << ": " << changed.Key << " does not show " << changed.Shows << " in red";
    }
    // The title names the size and the file.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const SvgText& t) {
        return t.Text.contains(QStringLiteral("87Key")) && t.Text.contains(QStringLiteral("edited.json"));
    }));
    const std::vector<QString> hidden = HiddenOnlyCaptions();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(hidden.empty());
    for (const QString& caption : hidden) {
        EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&](const SvgText& t) { return t.Text == caption; }))
            << "the hidden key " << caption.toStdString() << " is drawn";
    }
}

TEST_F(SheetExport, PdfAndPrintedPageHoldTheSameLabels) {
    const std::string exported = ExportThroughMenu("sheet.pdf");
    const std::string printed = m_Folder.File("printed.pdf");
    // Set before printing, so that the page lands in a file that can be read like the exported
    // one.
    m_Fixture.Printer.PdfPath = printed;
    bool was_printed = false;
    m_Fixture.Window->PrintPicture([&was_printed](bool done) { was_printed = done; });
    // The flag is read right after the call, so the callback has to run before PrintPicture
    // returns.
    ASSERT_TRUE(was_printed);
    for (const std::string& pdf : {exported, printed}) {
        const std::string text = PdfText(pdf);
        for (const PageKey& key : PageKeyTable()) {
            if (!LayoutOf(Size).IsKeyShown(key.Index)) continue;
            EXPECT_NE(text.find(key.Caption), std::string::npos) << pdf << " lacks " << key.Caption;
        }
        for (const char* shows : {"previous track", "LED ON/OFF", "edited.json", "87Key"}) {
            EXPECT_NE(text.find(shows), std::string::npos) << pdf << " lacks " << shows;
        }
        // Word by word: a hidden "+" must not be found inside "LED+".
        const QStringList words =
            QString::fromStdString(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& caption : HiddenOnlyCaptions()) {
            EXPECT_FALSE(words.contains(caption)) << pdf << " shows the hidden key " << caption.toStdString();
        }
        // One landscape page.
        const std::string data = ReadFile(pdf);
        // Searches the raw bytes, so the page tree's count has to stand uncompressed in the file.
        EXPECT_NE(data.find("/Count 1"), std::string::npos) << pdf << " is not one page";
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
        ASSERT_TRUE(info.waitForFinished(60000));
        // pdfinfo prints width before height, as in "842 x 595" for a landscape A4 page, so the
        // first number has to be the larger.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                                 .match(QString::fromUtf8(info.readAllStandardOutput()));
        ASSERT_TRUE(size.hasMatch());
        EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << pdf << " is not landscape";
    }
}

TEST_F(SheetExport, PngHasTheSheetsSizeAtTwoPixelsPerWindowPixel) {
    const QImage image(QString::fromStdString(ExportThroughMenu("sheet.png")));
    ASSERT_FALSE(image.isNull());
    const SheetContent sheet = m_Fixture.Window->ShownSheet();
    // As wide as the keys the size shows, and the margins.
    EXPECT_DOUBLE_EQ(sheet.Size.width(), ShownBounds(LayoutOf(Size)).width() + 2 * SheetMargin);
    // Each side is rounded up before it is scaled. At a scale of 2, a width of 900.5 gives 901 * 2
    // = 1802 pixels, where rounding after scaling would give 1801.
    EXPECT_EQ(image.size(), QSize(static_cast<int>(std::ceil(sheet.Size.width())) * SheetPngScale,
                                  static_cast<int>(std::ceil(sheet.Size.height())) * SheetPngScale));
}

TEST_F(SheetExport, WindowAndCommandLineDrawTheSameSvg) {
    const std::string from_window = ReadFile(ExportThroughMenu("window.svg"));
    const std::string from_command = m_Folder.File("command.svg");
    QProcess program;
    // Gets the same map file and size as the window, because both go into the title and a
    // difference there would fail the comparison.
    program.start(QStringLiteral(QUILLO_BINARY),
                  {QStringLiteral("export"), QString::fromStdString(from_command), QStringLiteral("--map"),
                   QString::fromStdString(m_Map), QStringLiteral("--size"), QStringLiteral("87Key")});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Both are dated today; a run across midnight must not tell them apart.
    const QRegularExpression date(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
    EXPECT_EQ(QString::fromStdString(ReadFile(from_command)).replace(date, QStringLiteral("DATE")),
              QString::fromStdString(from_window).replace(date, QStringLiteral("DATE")));
}

TEST_F(SheetExport, EditsAfterTheFileMakeTheTitleSayUnsaved) {
    // A page without edits draws the factory map, named so.
    EXPECT_TRUE(WindowFixture().Window->ShownSheet().Title.contains(QStringLiteral("factory map")));
    // The drag is an edit the file does not hold, so the title stops vouching for edited.json;
    // saving then ties it to the new file's name.
    Drag(m_Fixture.Shown(), IndexOf("Z"), IndexOf("X"));
    EXPECT_TRUE(m_Fixture.Window->ShownSheet().Title.contains(QStringLiteral("unsaved")));
    ASSERT_TRUE(m_Fixture.Window->SaveMapTo(m_Folder.File("again.json")));
    EXPECT_TRUE(m_Fixture.Window->ShownSheet().Title.contains(QStringLiteral("again.json")));
}

struct BadNameCase {
    const char* Name;
    const char* File;  // in the test's folder
    // A string of its own, because a later call of strerror may overwrite the buffer it returned.
    std::string Said;
};

void PrintTo(const BadNameCase& c, std::ostream* os) { *os << c.Name; }

class SheetBadName : public testing::TestWithParam<BadNameCase> {};

TEST_P(SheetBadName, IsToldAndLeavesNothingBehind) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.Path() / "taken.png");
    // Opening a FIFO for writing normally blocks until somebody reads from it, and nobody does
    // here; an export that simply opened it would hang.
    ASSERT_EQ(mkfifo(folder.File("pipe.svg").c_str(), 0666), 0);
    WindowFixture fixture;
    fixture.Show(Size);
    EXPECT_FALSE(fixture.Window->ExportPictureTo(folder.File(GetParam().File)));
    // Exactly one message, which also makes front() valid below.
    ASSERT_EQ(fixture.Prompter.Messages.size(), 1u);
    const std::string& message = fixture.Prompter.Messages.front();
    EXPECT_NE(message.find("The picture was not exported"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().Said), std::string::npos) << message;
    std::vector<std::string> left;
    // Goes into subfolders too, so a temporary file left inside "taken.png" or a newly made "gone"
    // folder would show up.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        left.push_back(entry.path().string());
    // The iterator's order is unspecified, so the paths are sorted before they are compared with
    // the sorted pair.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{folder.File("pipe.svg"), folder.File("taken.png")}));
}

INSTANTIATE_TEST_SUITE_P(Window, SheetBadName,
                         testing::Values(BadNameCase{"UnknownEnding", "sheet.txt",
                                                     "give a name ending in .png, .svg or .pdf"},
                                         BadNameCase{"NoEnding", "sheet", "give a name ending in .png, .svg or .pdf"},
                                         BadNameCase{"MissingFolder", "gone/sheet.png", std::strerror(ENOENT)},
                                         BadNameCase{"AFolderOfThatName", "taken.png", std::strerror(EISDIR)},
                                         BadNameCase{"AFifoOfThatName", "pipe.svg", "is not a regular file"}),
                         [](const testing::TestParamInfo<BadNameCase>& info) { return std::string(info.param.Name); });

}  // namespace
