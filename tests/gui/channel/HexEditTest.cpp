// The hexadecimal edits: which typed keys pass, what pasting and the program may do, and the limits.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <gtest/gtest.h>

#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "CaseName.h"

namespace {

// Feeds key events, clipboard text and program calls into CEditHex and CEditHexId and compares the
// text they hold afterwards. Tables of cases drive the parameterised tests: the typing table runs
// against both edits, the select-all table hides the two classes behind QWidget functions, and the
// line break table compares what Text() returns. The edits are built anew for a test or a loop
// pass, so the clipboard is the state the tests share. Tests that paste write the clipboard and
// read it back first, and leave the pasting out where the platform does not return the same text.
struct TypingCase {
    const char* name;
    // Takes a plain QWidget so that the same keystrokes can go to the multi-line CEditHex and to
    // the single-line CEditHexId.
    std::function<void(QWidget*)> type;
    // IdentifierEditAlwaysFilters expects this text too, so a new case must keep it within the
    // eight characters that edit accepts from typing.
    QString withFilter;     // text after typing into an empty edit with the filter on
    QString withoutFilter;  // the same with the filter off
};

// Types text key by key; characters beyond ASCII arrive as key events carrying only their text, as
// an input method without composition delivers them.
void Keys(QWidget* w, const QString& text)
{
    // Walks UTF-16 units, so a character outside the basic plane would arrive as two separate
    // halves.
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // Key code 0 names no key, which leaves the event's text as the sole thing a filter
            // can judge. sendEvent delivers before it returns, so the events may live on the
            // stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}

// The table is built on the first call and lives on, so it does not matter when gtest asks for it.
const std::vector<TypingCase>& TypingCases()
{
    static const std::vector<TypingCase> cases = {
        {"hex digits of both cases", [](QWidget* w) { Keys(w, QStringLiteral("09afAF")); },
         QStringLiteral("09afAF"), QStringLiteral("09afAF")},
        {"g and G are not hex", [](QWidget* w) { Keys(w, QStringLiteral("gG")); }, QString(), QStringLiteral("gG")},
        {"non-hex between digits", [](QWidget* w) { Keys(w, QStringLiteral("1x2-3")); }, QStringLiteral("123"),
         QStringLiteral("1x2-3")},
        {"full stop and space pass", [](QWidget* w) { Keys(w, QStringLiteral("1. 2")); }, QStringLiteral("1. 2"),
         QStringLiteral("1. 2")},
        {"chinese character", [](QWidget* w) { Keys(w, QStringLiteral("中a")); }, QStringLiteral("a"),
         QStringLiteral("中a")},
        {"backspace deletes",
         [](QWidget* w) {
             // Backspace is no hex digit, yet it has to pass the filter: 12 becomes 1 with either
             // setting.
             Keys(w, QStringLiteral("12"));
             QTest::keyClick(w, Qt::Key_Backspace);
         },
         QStringLiteral("1"), QStringLiteral("1")},
        {"enter is swallowed when filtering",
         [](QWidget* w) {
             // With the filter on, Enter leaves no trace and 1, Enter, 2 gives 12. With it off,
             // toPlainText() shows the break as a single \n, unlike Text(), which gives \r\n.
             Keys(w, QStringLiteral("1"));
             QTest::keyClick(w, Qt::Key_Return);
             Keys(w, QStringLiteral("2"));
         },
         QStringLiteral("12"), QStringLiteral("1\n2")},
    };
    return cases;
}

// Holds no state of its own. Despite its name it also carries the identifier edit's test, because
// both edits share the table.
class DataEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(DataEditTyping, FilterOnAndOff)
{
    const TypingCase& c = GetParam();
    for (bool on : {true, false}) {
        // A new edit for both passes, so text typed with the filter on cannot leak into the pass
        // with it off.
        CEditHex edit;
        edit.SetFilter(on ? CEditHex::kFilterOn : 0);
        c.type(&edit);
        EXPECT_EQ(edit.toPlainText(), on ? c.withFilter : c.withoutFilter) << (on ? "filter on" : "filter off");
    }
}

// CEditHexId gets no SetFilter call here: it has to behave like a filtering CEditHex from the
// start.
TEST_P(DataEditTyping, IdentifierEditAlwaysFilters)
{
    const TypingCase& c = GetParam();
    CEditHexId edit;
    c.type(&edit);
    EXPECT_EQ(edit.text(), c.withFilter);
}

// The case names contain spaces, which gtest does not accept in test names, so they go through
// CaseName first.
INSTANTIATE_TEST_SUITE_P(Keys, DataEditTyping, ::testing::ValuesIn(TypingCases()),
                         [](const auto& info) { return CaseName(info.param.name); });

// Guards against testing the flag for non-zero: 1 would then filter, and xyz would be lost.
TEST(DataEdit, AnyFlagOtherThanOnMeansOff)
{
    CEditHex edit;
    edit.SetFilter(1);  // only 170 turns the filter on
    QTest::keyClicks(&edit, QStringLiteral("xyz"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("xyz"));
}

// Ctrl+V is a key event and falls to the filter, whereas a direct paste() call does not, as
// PasteAndProgramTextAreNotFiltered shows.
TEST(DataEdit, ClipboardShortcutIsSwallowedWhenFiltering)
{
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    if (QApplication::clipboard()->text() != QStringLiteral("zz"))
        GTEST_SKIP() << "no clipboard on this platform";
    for (bool on : {true, false}) {
        CEditHex edit;
        edit.SetFilter(on ? CEditHex::kFilterOn : 0);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.toPlainText(), on ? QString() : QStringLiteral("zz")) << on;
    }
}

// Ctrl+A selects the whole text in both edits, with the filter on or off, so that typing
// replaces it.
struct SelectAllCase {
    const char* name;
    // The caller owns the returned widget, which has no parent to delete it.
    std::function<QWidget*()> make;  // an edit holding "11 22"
    std::function<QString(QWidget*)> selected;
    std::function<QString(QWidget*)> text;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SelectAllCase& c, std::ostream* os) { *os << c.name; }

CEditHex* DataEdit(bool filter)
{
    auto* edit = new CEditHex;
    edit->SetFilter(filter ? CEditHex::kFilterOn : 0);
    edit->SetText(QStringLiteral("11 22"));
    return edit;
}

const std::vector<SelectAllCase>& SelectAllCases()
{
    // The casts hold because a table row pairs them with a make function that returns a CEditHex.
    // selectedText() marks line breaks with U+2029, so the sample text has to stay on one line to
    // be compared directly.
    auto dataSelected = [](QWidget* w) { return static_cast<CEditHex*>(w)->textCursor().selectedText(); };
    auto dataText = [](QWidget* w) { return static_cast<CEditHex*>(w)->toPlainText(); };
    static const std::vector<SelectAllCase> cases = {
        {"DataEditFiltering", [] { return DataEdit(true); }, dataSelected, dataText},
        {"DataEditNotFiltering", [] { return DataEdit(false); }, dataSelected, dataText},
        {"IdentifierEdit",
         [] {
             auto* edit = new CEditHexId;
             edit->setText(QStringLiteral("11 22"));
             return edit;
         },
         [](QWidget* w) { return static_cast<CEditHexId*>(w)->selectedText(); },
         [](QWidget* w) { return static_cast<CEditHexId*>(w)->text(); }},
    };
    return cases;
}

class SelectAll : public ::testing::TestWithParam<SelectAllCase> {};

TEST_P(SelectAll, CtrlASelectsEverythingAndTypingReplacesIt)
{
    const SelectAllCase& c = GetParam();
    std::unique_ptr<QWidget> edit(c.make());
    // End drops any selection left by setting the text; the assertion then proves that what is
    // selected later comes from Ctrl+A.
    QTest::keyClick(edit.get(), Qt::Key_End);
    ASSERT_TRUE(c.selected(edit.get()).isEmpty());
    QTest::keyClick(edit.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(c.selected(edit.get()), QStringLiteral("11 22"));
    // The digit 5 is accepted in all three cases, so the one typed key is enough to replace the
    // selection.
    QTest::keyClick(edit.get(), '5');
    EXPECT_EQ(c.text(edit.get()), QStringLiteral("5"));
}

INSTANTIATE_TEST_SUITE_P(Edits, SelectAll, ::testing::ValuesIn(SelectAllCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataEdit, PasteAndProgramTextAreNotFiltered)
{
    CEditHex edit;
    edit.SetFilter(CEditHex::kFilterOn);
    // Program text bypasses the filter, although it is switched on and most of these letters are
    // not hex.
    edit.setPlainText(QStringLiteral("set by program: xyz"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("set by program: xyz"));

    QApplication::clipboard()->setText(QStringLiteral("pasted g!"));
    if (QApplication::clipboard()->text() != QStringLiteral("pasted g!"))
        GTEST_SKIP() << "no clipboard on this platform";
    edit.clear();
    edit.paste();  // what the context menu's Paste does
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("pasted g!"));
}

TEST(DataEdit, LimitAppliesToTypingAndPastingButNotToTheProgram)
{
    CEditHex edit;
    edit.SetFilter(CEditHex::kFilterOn);
    ASSERT_EQ(edit.Limit(), 1000);

    // 998 characters leave room for two of the four typed, so 1 and 2 go in and 3 and 4 are
    // dropped.
    edit.setPlainText(QString(998, QLatin1Char('a')));
    // setPlainText leaves the cursor at the start; without this move the digits would go in front
    // and the check of the ending would fail.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("1234"));
    EXPECT_EQ(edit.toPlainText().size(), 1000);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("a12")));

    // Replacing a selection frees its room.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("5"));

    // Without a usable clipboard this part is passed over rather than the whole test skipped,
    // since the checks after it need no clipboard.
    QApplication::clipboard()->setText(QString(30, QLatin1Char('b')));
    if (QApplication::clipboard()->text().size() == 30) {
        // 990 characters leave room for ten, so a paste of 30 is cut to its first ten instead of
        // being refused.
        edit.setPlainText(QString(990, QLatin1Char('a')));
        edit.moveCursor(QTextCursor::End);
        edit.paste();
        EXPECT_EQ(edit.toPlainText().size(), 1000);
        EXPECT_TRUE(edit.toPlainText().endsWith(QString(10, QLatin1Char('b'))));
    }

    // The program may go beyond the limit. The 1200 characters stay, typing adds nothing, and
    // Backspace still works although 1199 is above the limit too.
    edit.setPlainText(QString(1200, QLatin1Char('c')));
    EXPECT_EQ(edit.toPlainText().size(), 1200);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.toPlainText().size(), 1200) << "a full edit takes no more typing";
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText().size(), 1199) << "but may still be shortened";
}

struct LineBreakCase {
    const char* name;
    std::function<void(CEditHex&)> fill;
    // Compared with Text(), not toPlainText(), because the two differ in line breaks.
    QString text;  // what the window stores and sends
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class DataEditLineBreaks : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(DataEditLineBreaks, AreCrLf)
{
    CEditHex edit;
    GetParam().fill(edit);
    EXPECT_EQ(edit.Text(), GetParam().text);
}

// The no-break space case matters because Qt's toPlainText() turns that character into an ordinary
// space, while Text() has to hand it back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataEditLineBreaks,
    ::testing::Values(
        LineBreakCase{"typed_enter",
                      [](CEditHex& e) {
                          QTest::keyClicks(&e, QStringLiteral("1"));
                          QTest::keyClick(&e, Qt::Key_Return);
                          QTest::keyClicks(&e, QStringLiteral("2"));
                      },
                      QStringLiteral("1\r\n2")},
        LineBreakCase{"typed_shift_enter",
                      [](CEditHex& e) {
                          // Qt's text edits insert a line separator for Shift+Enter instead of
                          // starting a new paragraph; Text() must give \r\n for both.
                          QTest::keyClicks(&e, QStringLiteral("1"));
                          QTest::keyClick(&e, Qt::Key_Return, Qt::ShiftModifier);
                          QTest::keyClicks(&e, QStringLiteral("2"));
                      },
                      QStringLiteral("1\r\n2")},
        LineBreakCase{"program_crlf", [](CEditHex& e) { e.SetText(QStringLiteral("a\r\nb\r\n")); },
                      QStringLiteral("a\r\nb\r\n")},
        LineBreakCase{"program_lone_lf", [](CEditHex& e) { e.SetText(QStringLiteral("a\nb")); },
                      QStringLiteral("a\r\nb")},
        LineBreakCase{"program_no_break_space", [](CEditHex& e) { e.SetText(QStringLiteral("a\u00a0b")); },
                      QStringLiteral("a\u00a0b")},
        LineBreakCase{"enter_needs_room_for_two",
                      [](CEditHex& e) {
                          // A line break counts as two characters. With 999 present one place is
                          // free, so Enter is refused and the text stays as it was.
                          e.SetText(QString(999, QLatin1Char('a')));
                          e.moveCursor(QTextCursor::End);
                          QTest::keyClick(&e, Qt::Key_Return);
                      },
                      QString(999, QLatin1Char('a'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataEdit, PastedLineBreaksAreCrLfAndCountTwice)
{
    // Mixes a lone \n and a lone \r: both must come out as \r\n, which makes the five pasted
    // characters seven.
    QApplication::clipboard()->setText(QStringLiteral("x\ny\rz"));
    if (QApplication::clipboard()->text() != QStringLiteral("x\ny\rz"))
        GTEST_SKIP() << "no clipboard on this platform";
    CEditHex edit;
    edit.paste();
    EXPECT_EQ(edit.Text(), QStringLiteral("x\r\ny\r\nz"));

    // Room for the x and half a line break: the half does not go in.
    edit.SetText(QString(998, QLatin1Char('a')));
    edit.moveCursor(QTextCursor::End);
    edit.paste();
    EXPECT_EQ(edit.Text(), QString(998, QLatin1Char('a')) + QStringLiteral("x"));
}

TEST(IdentifierEdit, StoredTextIsShownWholeAndOnlyTypingIsLimited)
{
    CEditHexId edit;
    // Eleven characters, three more than typing allows.
    edit.SetStoredText(QStringLiteral("12 34 56 78"));
    EXPECT_EQ(edit.text(), QStringLiteral("12 34 56 78")) << "a stored identifier is not cut";
    // Moves the cursor without selecting; with a selection the 9 would replace text and find room.
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("12 34 56 78")) << "a full edit takes no more typing";

    // Shortened by the user, it takes typing again once it is below the limit.
    edit.home(false);
    // Removes 1, 2 and the space, which brings eleven characters down to exactly eight. That is
    // still full, so the 1 typed next is refused.
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("34 56 78"));
    EXPECT_EQ(edit.cursorPosition(), 0) << "the cursor stays where the user works";
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.text(), QStringLiteral("34 56 78"));
    // Deleting the 3 leaves seven characters, so a goes in at the front and b finds the edit full
    // again.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(edit.text(), QStringLiteral("a4 56 78"));
}

TEST(IdentifierEdit, EightCharactersTypedOrPasted)
{
    CEditHexId edit;
    QTest::keyClicks(&edit, QStringLiteral("123456789a"));
    EXPECT_EQ(edit.text(), QStringLiteral("12345678"));

    QApplication::clipboard()->setText(QStringLiteral("xyz-0123456789"));
    if (QApplication::clipboard()->text() != QStringLiteral("xyz-0123456789"))
        GTEST_SKIP() << "no clipboard on this platform";
    // The edit is full from the typing above, so the paste would find no room without this.
    edit.clear();
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("xyz-0123")) << "pasting is cut, not filtered";
}

} // namespace
