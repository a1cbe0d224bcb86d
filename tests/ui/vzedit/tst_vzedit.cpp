// The integer edit box: typing, pasting, Digits and the OnChange protocol, driven headless.
#include "ui/text_to_int.h"
#include "ui/vzEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// Alignment is protected; the panel never changes it, but its mirroring is worth checking.
class AlignableIntEdit : public TvzIntEdit {
public:
    using TvzIntEdit::Alignment;
    using TvzIntEdit::SetAlignment;
};

// A box that records the Value seen by every OnChange call, and any call with a foreign Sender.
struct Recorded {
    AlignableIntEdit box;
    // One entry per OnChange call, in order, so a comparison checks how often the handler ran as
    // well as what it saw.
    QList<int> seen;
    // Stays true once a call has come with a sender other than the box.
    bool foreignSender = false;
    Recorded() {
        // The handler is set after the box is built, so the first 0 is not recorded. It reads
        // Value() inside the call, which proves the value is already up to date when OnChange
        // runs. It captures this, so the struct must stay where it was built.
        box.OnChange = [this](QObject* sender) {
            foreignSender |= sender != &box;
            seen << box.Value();
        };
    }
};

// Where the caret or the selection stands before the keys are typed.
enum Edit { AtEnd, SelectAll, CtrlA, Home, SelectFirst };
// The ways a paste can reach the box. Paste() and paste() are separate entries because both names
// can be called.
enum PastePath { CtrlV, ShiftInsert, ContextMenu, PasteMethod, QLineEditSlotName };

// Gives the side the text is really drawn on: Qt swaps left and right for a right-to-left layout.
// The mask drops the vertical flags that a line edit's alignment also carries.
Qt::Alignment VisualHorizontal(const QLineEdit& edit) {
    return QStyle::visualAlignment(edit.layoutDirection(), edit.alignment()) &
           (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
}

// Types keys one by one; "\x7f" is the Delete key with the text X11 gives it.
void Type(QWidget* widget, const QString& keys) {
    for (const QChar c : keys) {
        if (c == u'\x7f') {
            // Built by hand so that the event carries the character as its text, which a filter on
            // typed characters would see. Delete must still work as an editing key.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        } else {
            // Latin-1 is enough for the signs, digits and backspace used in the rows. A character
            // outside it would turn into a zero byte, which is why rejectedCharacters sends its
            // own events.
            QTest::keyClick(widget, c.toLatin1());
        }
    }
}

// Matches the start of the text because Qt may add a tab and the shortcut after the name. Returns
// null when no action matches, so callers check before they trigger it.
QAction* PasteAction(QMenu& menu) {
    for (QAction* action : menu.actions())
        if (action->text().startsWith(QLatin1String("&Paste")))
            return action;
    return nullptr;
}

} // namespace

// The tests share one pattern: bring a box to a starting state, clear the recorded calls, do one
// thing to it, then compare text, Value and the list of OnChange calls. The text and the number
// are checked apart because they may differ in form, as "+7" and 7 do.
class TestVzEdit : public QObject {
    Q_OBJECT
private slots:
    void newBoxShowsZeroRightAligned() {
        TvzIntEdit box;
        QCOMPARE(box.text(), QStringLiteral("0"));
        QCOMPARE(box.TextValue(), QStringLiteral("0"));
        QCOMPARE(box.Value(), 0);
        QCOMPARE(box.Digits(), 0);
        QCOMPARE(VisualHorizontal(box), Qt::AlignRight);
    }

    void alignmentMirrorsRightToLeft_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<Qt::Alignment>("visual");
        QTest::newRow("left") << int(taLeftJustify) << Qt::LeftToRight << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("right") << int(taRightJustify) << Qt::LeftToRight << Qt::Alignment(Qt::AlignRight);
        QTest::newRow("centre") << int(taCenter) << Qt::LeftToRight << Qt::Alignment(Qt::AlignHCenter);
        QTest::newRow("rtl left") << int(taLeftJustify) << Qt::RightToLeft << Qt::Alignment(Qt::AlignRight);
        QTest::newRow("rtl right") << int(taRightJustify) << Qt::RightToLeft << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("rtl centre") << int(taCenter) << Qt::RightToLeft << Qt::Alignment(Qt::AlignHCenter);
    }
    void alignmentMirrorsRightToLeft() {
        QFETCH(int, alignment);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(Qt::Alignment, visual);
        AlignableIntEdit box;
        box.SetAlignment(TAlignment(alignment));
        box.setLayoutDirection(direction);
        // The property keeps what was set even when the drawn side is swapped: left stays
        // taLeftJustify in a right-to-left box that draws on the right.
        QCOMPARE(int(box.Alignment()), alignment);
        QCOMPARE(VisualHorizontal(box), visual);
    }

    // The rows follow one rule. An accepted edit runs OnChange even when the number stays the
    // same. If the edit changed the number and the text is not in its standard form, the text is
    // rewritten and OnChange runs again. In the first row "0" becomes "01", seen as 1, then "1",
    // seen as 1 again. A sign standing alone is left as it is.
    void typing_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("seen");
        QTest::newRow("0, digit behind: 01 rewritten") << 0 << 0 << int(AtEnd) << "1"
                                                       << "1" << 1 << QList<int>{1, 1};
        // A sign typed alone stays as typed and stands for 0 until the digits follow.
        QTest::newRow("12, all replaced by minus") << 12 << 0 << int(SelectAll) << "-"
                                                   << "-" << 0 << QList<int>{0};
        // Four keys give four calls: "-" counts as 0, then -2, -24 and -240. No text needs
        // rewriting, so no value comes twice.
        QTest::newRow("12, -240 typed over it") << 12 << 0 << int(SelectAll) << "-240"
                                                << "-240" << -240 << QList<int>{0, -2, -24, -240};
        QTest::newRow("12, Ctrl+A and -7") << 12 << 0 << int(CtrlA) << "-7"
                                           << "-7" << -7 << QList<int>{0, -7};
        QTest::newRow("12, first digit replaced by minus") << 12 << 0 << int(SelectFirst) << "-"
                                                           << "-2" << -2 << QList<int>{-2};
        QTest::newRow("240, minus after Home") << 240 << 0 << int(Home) << "-"
                                               << "-240" << -240 << QList<int>{-240};
        // The minus makes "-0", still 0, so it is not rewritten. The caret stands behind the sign,
        // so the 5 goes before the zero and gives "-50".
        QTest::newRow("0, minus after Home, then 5") << 0 << 0 << int(Home) << "-5"
                                                     << "-50" << -50 << QList<int>{0, -50};
        QTest::newRow("-5, backspace leaves the sign") << -5 << 0 << int(AtEnd) << "\b"
                                                       << "-" << 0 << QList<int>{0};
        // The lone plus counts as 0 and stays. "+3" then changes the number to 3, so the text is
        // rewritten without the plus and 3 is seen twice.
        QTest::newRow("12, plus over it, then 3") << 12 << 0 << int(SelectAll) << "+3"
                                                  << "3" << 3 << QList<int>{0, 3, 3};
        QTest::newRow("0, minus stays, then -5") << 0 << 0 << int(SelectAll) << "-5"
                                                 << "-5" << -5 << QList<int>{0, -5};
        // The empty text changes the number from 5 to 0, so "0" is written back. In the next row
        // the number was 0 already, and the box stays empty.
        QTest::newRow("5, backspace") << 5 << 0 << int(AtEnd) << "\b"
                                      << "0" << 0 << QList<int>{0, 0};
        QTest::newRow("0, backspace leaves empty") << 0 << 0 << int(AtEnd) << "\b"
                                                   << "" << 0 << QList<int>{0};
        QTest::newRow("5, delete key in front") << 5 << 0 << int(Home) << "\x7f"
                                                << "0" << 0 << QList<int>{0, 0};
        QTest::newRow("5, minus behind") << 5 << 0 << int(AtEnd) << "-"
                                         << "0" << 0 << QList<int>{0, 0};
        // The number is 7 before and after, so the plus stays, unlike the row where "+3" replaces
        // 12. OnChange still runs once, for the changed text.
        QTest::newRow("7, plus in front kept") << 7 << 0 << int(Home) << "+"
                                               << "+7" << 7 << QList<int>{7};
        QTest::newRow("7, zero in front kept") << 7 << 0 << int(Home) << "0"
                                               << "07" << 7 << QList<int>{7};
        // "0071" is 71, a new number, so it is rewritten to three digits as "071".
        QTest::newRow("007, digit behind") << 7 << 3 << int(AtEnd) << "1"
                                           << "071" << 71 << QList<int>{71, 71};
        // The sign takes one of the three places, which leaves a single zero: "-7" becomes "-07".
        // The minus typed first is not padded, or the 7 could not follow it.
        QTest::newRow("000, -7 padded behind sign") << 0 << 3 << int(SelectAll) << "-7"
                                                    << "-07" << -7 << QList<int>{0, -7, -7};
        // The filter on typed characters must let the shortcut through. Otherwise the 9 would join
        // the 12 instead of replacing it.
        QTest::newRow("Ctrl+A still selects all") << 12 << 0 << int(CtrlA) << "9"
                                                  << "9" << 9 << QList<int>{9};
    }
    void typing() {
        QFETCH(int, start);
        QFETCH(int, digits);
        QFETCH(int, edit);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QList<int>, seen);
        Recorded r;
        r.box.SetDigits(digits);
        r.box.SetValue(start);
        // Setting up the box runs OnChange as well, and those calls must not count as typing.
        r.seen.clear();
        switch (edit) {
        case AtEnd:
            r.box.end(false);
            break;
        case SelectAll:
            r.box.selectAll();
            break;
        case CtrlA:
            QTest::keyClick(&r.box, Qt::Key_A, Qt::ControlModifier);
            break;
        case Home:
            QTest::keyClick(&r.box, Qt::Key_Home);
            break;
        case SelectFirst:
            QTest::keyClick(&r.box, Qt::Key_Home);
            // Shift+Right from the front selects exactly one character.
            QTest::keyClick(&r.box, Qt::Key_Right, Qt::ShiftModifier);
            break;
        }
        Type(&r.box, keys);
        QCOMPARE(r.box.text(), text);
        QCOMPARE(r.box.Value(), value);
        QCOMPARE(r.seen, seen);
        QVERIFY(!r.foreignSender);
    }

    void rejectedCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter") << "a";
        QTest::newRow("capital") << "Z";
        QTest::newRow("space") << " ";
        QTest::newRow("point") << ".";
        QTest::newRow("comma") << ",";
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0663");
        QTest::newRow("fullwidth digit") << QStringLiteral("\uFF15");
    }
    void rejectedCharacters() {
        QFETCH(QString, typed);
        Recorded r;
        r.box.SetValue(5);
        r.seen.clear();
        // Sent as a raw event because keyClick takes a char, which cannot hold the non-Latin
        // digits. The unknown key code leaves the text as the one thing to judge by.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(&r.box, &press);
        QCOMPARE(r.box.text(), QStringLiteral("5"));
        QCOMPARE(r.box.Value(), 5);
        // A refused character must not run OnChange at all, not even with the old value.
        QCOMPARE(r.seen, QList<int>{});
    }

    // Text from an input method arrives without key presses, so a filter on keys alone would miss
    // it. The x is dropped and the rest is inserted in one step, hence one call with 42 and not
    // one for 4 and another for 42. The 0 is selected first so that it does not mix with the new
    // text.
    void composedTextIsFiltered() {
        Recorded r;
        r.box.selectAll();
        QInputMethodEvent compose;
        compose.setCommitString(QStringLiteral("4x2"));
        QApplication::sendEvent(&r.box, &compose);
        QCOMPARE(r.box.text(), QStringLiteral("42"));
        QCOMPARE(r.box.Value(), 42);
        QCOMPARE(r.seen, QList<int>{42});
    }

    // A paste reads the whole clipboard by the TextToInt rule and replaces the whole text with the
    // resulting number in standard form. That is a single write, so the handler runs once, or not
    // at all when the text comes out the same.
    void paste_data() {
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("seen");
        QTest::newRow("abc by Ctrl+V")
            << int(CtrlV) << "abc" << 5 << "" << false << "0" << 0 << QList<int>{0};
        // The clipboard reads as 0 and the box shows "0" already: no change, no call. The row
        // above goes from 5 to 0 and gets one.
        QTest::newRow("abc into a 0 box")
            << int(PasteMethod) << "abc" << 0 << "" << false << "0" << 0 << QList<int>{};
        QTest::newRow("leading space by Shift+Insert")
            << int(ShiftInsert) << " 42" << 0 << "" << false << "42" << 42 << QList<int>{42};
        QTest::newRow("trailing space by menu")
            << int(ContextMenu) << "42 " << 7 << "" << false << "0" << 0 << QList<int>{0};
        QTest::newRow("hex by menu") << int(ContextMenu) << "$1F" << 0 << "" << false << "31" << 31
                                     << QList<int>{31};
        QTest::newRow("hex by Paste()")
            << int(PasteMethod) << "-0x10" << 3 << "" << false << "-16" << -16 << QList<int>{-16};
        QTest::newRow("paste() is the rule too")
            << int(QLineEditSlotName) << "x" << 3 << "" << false << "0" << 0 << QList<int>{0};
        // The first character of "12" is selected. An ordinary paste would give "32"; this one
        // gives "3".
        QTest::newRow("whole text replaced, not the selection")
            << int(CtrlV) << "3" << 12 << "" << false << "3" << 3 << QList<int>{3};
        QTest::newRow("same value, text already formatted")
            << int(PasteMethod) << "5" << 5 << "" << false << "5" << 5 << QList<int>{};
        // The number stays 7 but "+7" turns into "7", so OnChange runs. What counts here is a
        // changed text, not a changed number.
        QTest::newRow("same value still rewrites the text")
            << int(PasteMethod) << "7" << 7 << "+7" << false << "7" << 7 << QList<int>{7};
        // Read-only stops typing but not a paste, which still turns 0 into 9. A disabled box
        // behaves differently, as pasteIntoDisabledBoxChangesNothing shows.
        QTest::newRow("read-only box") << int(CtrlV) << "9" << 0 << "" << true << "9" << 9 << QList<int>{9};
    }
    void paste() {
        QFETCH(int, path);
        QFETCH(QString, clipboard);
        QFETCH(int, start);
        QFETCH(QString, shown);
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QList<int>, seen);
        QGuiApplication::clipboard()->setText(clipboard);
        // Makes sure the clipboard took the text, so that a clipboard failure is not mistaken for
        // a fault of the box.
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        Recorded r;
        r.box.SetValue(start);
        // Puts the box into a form that SetValue would not write, such as "+7". The check confirms
        // that setting the text did not itself bring it to standard form.
        if (!shown.isEmpty()) {
            r.box.setText(shown);
            QCOMPARE(r.box.text(), shown);
        }
        r.box.setReadOnly(readOnly);
        // One character is selected in every row, so that replacing the selection and replacing
        // the whole text can be told apart.
        r.box.setSelection(0, 1);
        r.seen.clear();
        switch (path) {
        case CtrlV:
            QTest::keyClick(&r.box, Qt::Key_V, Qt::ControlModifier);
            break;
        case ShiftInsert:
            QTest::keyClick(&r.box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case ContextMenu: {
            // The caller owns the menu. It is never shown; its action is triggered directly. The
            // case has its own braces because a jump to a later label may not pass over these
            // initialised variables.
            const std::unique_ptr<QMenu> menu(r.box.CreateContextMenu());
            QAction* action = PasteAction(*menu);
            QVERIFY(action);
            action->trigger();
            break;
        }
        case PasteMethod:
            r.box.Paste();
            break;
        case QLineEditSlotName:
            // QLineEdit's own slot would insert the text as it is. The row expects the number rule
            // under this name too: "x" over 3 gives 0.
            r.box.paste();
            break;
        }
        QCOMPARE(r.box.text(), text);
        QCOMPARE(r.box.Value(), value);
        QCOMPARE(r.seen, seen);
        QVERIFY(!r.foreignSender);
    }

    void pasteIntoDisabledBoxChangesNothing() {
        QGuiApplication::clipboard()->setText(QStringLiteral("42"));
        Recorded r;
        r.box.SetValue(5);
        r.seen.clear();
        r.box.setEnabled(false);
        r.box.Paste();
        const std::unique_ptr<QMenu> menu(r.box.CreateContextMenu());
        QAction* action = PasteAction(*menu);
        QVERIFY(action);
        // Holds whether the menu disables the action, as Qt ignores a trigger on a disabled one,
        // or the box refuses the paste itself.
        action->trigger();
        QCOMPARE(r.box.text(), QStringLiteral("5"));
        QCOMPARE(r.box.Value(), 5);
        QCOMPARE(r.seen, QList<int>{});
    }

    // Digits is the least width of the whole text, sign included, and never cuts a longer number.
    // Zero or less means no padding.
    void digits_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << 7 << 3 << "007";
        QTest::newRow("wider than digits") << 1234 << 3 << "1234";
        QTest::newRow("negative, zeros behind sign") << -7 << 4 << "-007";
        QTest::newRow("negative, sign counts in width") << -7 << 2 << "-7";
        QTest::newRow("negative digits") << 5 << -3 << "5";
        // The number takes 11 characters with its sign, so a width of 12 adds one zero behind the
        // minus. This value has no positive counterpart in an int, so padding cannot rely on
        // negating it.
        QTest::newRow("smallest value") << int(-2147483647 - 1) << 12 << "-02147483648";
        // A line edit holds 32767 characters by default. The padding stops at 32766 zeros so that
        // the 5 still fits; cutting the end off a longer text would leave only zeros.
        QTest::newRow("wider than the box holds") << 5 << 100000 << QString(32766, u'0') + "5";
    }
    void digits() {
        QFETCH(int, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        TvzIntEdit box;
        box.SetValue(value);
        // Set after the value, so the text already shown must be formatted again.
        box.SetDigits(digits);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.Value(), value);
        // Padding must not change what the text means: "-007" still reads as -7.
        QCOMPARE(TextToInt(box.text()), value);
    }

    void writingRunsOnChangeOncePerRealChange() {
        Recorded r;
        r.box.SetValue(5);
        QCOMPARE(r.seen, QList<int>{5});
        r.box.SetDigits(3);
        QCOMPARE(r.box.text(), QStringLiteral("005"));
        // The number is still 5, but the text went from "5" to "005", and that counts as a change.
        // Repeating the same width and value below leaves the text alone and adds no call.
        QCOMPARE(r.seen, (QList<int>{5, 5}));
        r.box.SetDigits(3);
        r.box.SetValue(5);
        QCOMPARE(r.seen, (QList<int>{5, 5}));
        r.box.SetValue(-6);
        QCOMPARE(r.box.text(), QStringLiteral("-06"));
        QCOMPARE(r.seen, (QList<int>{5, 5, -6}));
    }

    // The handler writes to the box from inside its own call. At 200 it sets 127, which runs
    // OnChange again before the first call returns; 127 passes the test, so the nesting ends
    // there. The edit in progress must not put 200 back afterwards.
    void nestedClampFromOnChange() {
        TvzIntEdit box;
        QList<int> seen;
        box.OnChange = [&](QObject*) {
            seen << box.Value();
            if (box.Value() > 127)
                box.SetValue(127);
        };
        // Without the selection the first key would make "02", whose rewriting would add a second
        // 2 to the list.
        box.selectAll();
        QTest::keyClicks(&box, "200");
        QCOMPARE(box.text(), QStringLiteral("127"));
        QCOMPARE(box.Value(), 127);
        QCOMPARE(seen, (QList<int>{2, 20, 200, 127}));
        // Wherever the 9 lands in "127", the number exceeds the limit. The box must show 127 again
        // although that was also its value before the key.
        QTest::keyClicks(&box, "9");
        QCOMPARE(box.text(), QStringLiteral("127"));
        QCOMPARE(box.Value(), 127);
    }
};

// Creates the QApplication that the widgets, the clipboard and the key events need.
QTEST_MAIN(TestVzEdit)
#include "tst_vzedit.moc"
