// The window at a glance, against the simulated modem: the status bar's phase while a job runs and its
// ending afterwards (text and colour), the keys, the cancel, the settings dialog asked for during a flash,
// the first start and the names as the user typed them.
#include "engine/job_words.h"
#include "support/modal.h"
#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/panel/panel_bench.h"

#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>

using namespace panel;

Q_DECLARE_METATYPE(TForm1::StatusTone)

namespace {

// A line slow enough to watch a 64 KiB image go out: each byte takes its time at 1,000,000 baud.
const QStringList PacedLine{"--empty", "--pace", "1000000", "--pace-sleep"};

// The status bar as the user sees it: its text and the colour that text is painted in.
struct Status {
    QString text;
    TForm1::StatusTone tone;
};

Status ShownStatus(const TForm1& w) {
    return {w.StatusBar1->currentMessage(), w.ShownStatusTone()};
}

bool ShownIn(const TForm1& w, TForm1::StatusTone tone) {
    return w.ShownStatusTone() == tone &&
           w.StatusBar1->palette().color(QPalette::WindowText) == TForm1::StatusToneColour(tone);
}

// Starts a firmware job from the menu with the image at `path`, answering the warning and the dialog.
void StartFlash(TForm1& w, const QString& path) {
    auto answered = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
    w.N2->trigger();
    QVERIFY(answered->answered);
}

// Waits until the running flash shows its write pass in the status bar, with blocks already written: a
// flash cut before its first block leaves the panel as it was, and says so.
bool WaitForWritePass(const TForm1& w) {
    static const QRegularExpression writing(QStringLiteral("^Прошивка: запись [1-9]\\d* %$"));
    return RunUntil([&] { return writing.match(w.StatusBar1->currentMessage()).hasMatch(); }, JobTimeoutMs);
}

// The bench's panel read, then a firmware job of 64 KiB on the paced line, its write pass under way.
void RunPacedFlash(Bench& b, const QTemporaryDir& dir) {
    QVERIFY2(b.start(), qPrintable(b.sim.error()));
    QVERIFY(b.waitJobs(1));
    QVERIFY(!b.w->ToolButton15->isEnabled());
    StartFlash(*b.w, WriteFile(dir, "main.mts", RandomBytes(65535)));
    QVERIFY(WaitForWritePass(*b.w));
    QVERIFY(b.w->ToolButton15->isEnabled());
}

// Keys reach a shown, active window. Shown before the bench stores its port, the show's start-up reading
// ends at once (no port) and the bench's own start reads the panel.
void MakeActive(TForm1& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, int* count) : count_(count) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++*count_;
        return false;
    }

private:
    int* count_;
};

} // namespace

class TstPanelGlance : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }

    // How a job ended stays in the status bar in its colour: green for success, red for a failure (with
    // the first differing address and what to do), amber for a refusal that left the panel as it was.
    void endingInTheStatusBar_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("imageSize"); // 0: a refresh instead of a flash
        QTest::addColumn<QString>("status");
        QTest::addColumn<TForm1::StatusTone>("tone");
        QTest::addColumn<QString>("logLine"); // what the log adds after the engine's line, if anything
        QTest::newRow("success") << QStringList() << 0 << "Обновление: Операция успешно завершена."
                                 << TForm1::StatusTone::Success << "";
        const QString advice = Texts::VerifyMismatchAdvice(64);
        QTest::newRow("verification failed")
            << QStringList{"--empty", "--verify-fail", "64"} << 200
            << "Прошивка: Ошибка верификации записанных данных! — " + advice + "."
            << TForm1::StatusTone::Failure << "Первое расхождение по адресу 64: повторите прошивку.";
        QTest::newRow("refused") << QStringList() << 65536
                                 << "Прошивка: Прошивка не записана: файл больше 65535 байт!"
                                 << TForm1::StatusTone::Refusal << "";
    }
    void endingInTheStatusBar() {
        QFETCH(QStringList, simArgs);
        QFETCH(int, imageSize);
        QFETCH(QString, status);
        QFETCH(TForm1::StatusTone, tone);
        QFETCH(QString, logLine);
        Bench b(simArgs, false);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QCOMPARE(ShownStatus(*b.w).text, QStringLiteral("Чтение пульта: Операция успешно завершена."));
        QVERIFY(ShownIn(*b.w, TForm1::StatusTone::Success));
        QTemporaryDir dir;
        if (imageSize == 0)
            b.w->ToolButton1Click();
        else
            StartFlash(*b.w, WriteFile(dir, "main.mts", RandomBytes(imageSize)));
        QVERIFY(b.waitEnds(2));
        QCOMPARE(ShownStatus(*b.w).text, status);
        QVERIFY(ShownIn(*b.w, tone));
        if (!logLine.isEmpty()) {
            const QStringList log = b.w.Log();
            QVERIFY2(log.indexOf(logLine) > log.indexOf(Texts::VerifyFailed()), qPrintable(log.join('\n')));
        }
        // The ending stays until the next job starts; that one's phase is plain text again.
        b.w->ToolButton1Click();
        b.w->CatchUp();
        QVERIFY(ShownIn(*b.w, TForm1::StatusTone::Plain));
        // Its name, then its phase once the engine has one ("Обновление...", "Обновление: чтение...").
        QVERIFY(ShownStatus(*b.w).text.startsWith(QStringLiteral("Обновление")));
        QVERIFY(b.waitEnds(3));
    }

    // While a flash runs the status bar names its pass and how far it has come, at its own pace, not with
    // every one of the thousands of replies.
    void phaseWhileAFlashRuns() {
        Bench b(PacedLine, false);
        QStringList shown;
        connect(b.w->StatusBar1, &QStatusBar::messageChanged, this, [&](const QString& m) { shown << m; });
        QTemporaryDir dir;
        RunPacedFlash(b, dir);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            b.w->StatusBar1->currentMessage().startsWith(QStringLiteral("Прошивка: проверка ")),
            JobTimeoutMs);
        QVERIFY(b.waitJobs(2));
        QCOMPARE(ShownStatus(*b.w).text, QStringLiteral("Прошивка: Операция успешно завершена."));
        QVERIFY(!b.w->ToolButton15->isEnabled());
        // The writing pass, then the checking one, each only going up.
        static const QRegularExpression phase(QStringLiteral("^Прошивка: (запись|проверка) (\\d+) %$"));
        QStringList passes;
        int lastPercent = -1;
        for (const QString& m : shown) {
            const QRegularExpressionMatch match = phase.match(m);
            if (!match.hasMatch())
                continue;
            const int percent = match.captured(2).toInt();
            if (passes.isEmpty() || passes.last() != match.captured(1)) {
                passes << match.captured(1);
                lastPercent = -1;
            }
            QVERIFY2(percent >= lastPercent, qPrintable(shown.join(" | ")));
            lastPercent = percent;
        }
        QCOMPARE(passes, (QStringList{"запись", "проверка"}));
        // 4,096 blocks written and as many checked: the text followed the timer, not the replies.
        QVERIFY2(shown.size() < 200, qPrintable(shown.join(" | ")));
    }

    // F5 refreshes, Ctrl+S saves the constants, Alt and a menu's first letter opens it.
    void keys() {
        Bench b({}, false);
        MakeActive(*b.w);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QTest::keyClick(b.w.form.get(), Qt::Key_F5);
        QVERIFY(b.waitJobs(2));
        QCOMPARE(b.watch.results().last().kind, JobKind::Refresh);
        QTest::keyClick(b.w.form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(b.waitJobs(3));
        QCOMPARE(b.watch.results().last().kind, JobKind::SaveConstants);
        // "&Файл": Alt+Ф, whatever the caption shows.
        QTest::sendKeyEvent(QTest::Click, b.w.form.get(), Qt::Key(QChar(u'Ф').unicode()), QStringLiteral("ф"),
                            Qt::AltModifier);
        QTRY_VERIFY(b.w->N1->isVisible());
        QCOMPARE(b.w->N1->title().remove(u'&'), Texts::MenuFile());
        b.w->N1->close();
    }

    // Esc or the tool button ends a running flash at its next safe point: the port is closed, and the log
    // and the status bar say what the panel may now hold, as the user asked for it.
    void cancelARunningFlash_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("tool button") << false;
    }
    void cancelARunningFlash() {
        QFETCH(bool, escape);
        Bench b(PacedLine, false);
        MakeActive(*b.w);
        QTemporaryDir dir;
        RunPacedFlash(b, dir);
        if (QTest::currentTestFailed())
            return;
        if (escape) {
            // The closed file dialog leaves no window active here, as a window manager would.
            MakeActive(*b.w);
            QTest::keyClick(b.w.form.get(), Qt::Key_Escape);
        } else
            b.w->ToolButton15->click();
        QVERIFY(b.waitEnds(3));
        QCOMPARE(b.watch.ends().last(), JobEnd::Interrupted);
        QCOMPARE(b.w.Log().last(),
                 QStringLiteral("Операция «прошивка» прервана по вашей команде: прошивка могла "
                                "быть записана не полностью: повторите прошивку."));
        QCOMPARE(ShownStatus(*b.w).text,
                 QStringLiteral("Прошивка: прервана по вашей команде — прошивка могла быть "
                                "записана не полностью: повторите прошивку."));
        QVERIFY(ShownIn(*b.w, TForm1::StatusTone::Refusal));
        QVERIFY(!b.linkOpen());
        QVERIFY(!b.w->ToolButton15->isEnabled());
    }

    // While a job runs the window's paints wait for one gathered paint (here held for the whole job), and its
    // ending is painted at once: the status bar names the write pass and then the ending, and is painted
    // only for the ending.
    void paintsGatheredWhileAJobRuns() {
        Bench b(PacedLine, false);
        b.w->SetPaintGatherMsForTest(600'000);
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.form.get()));
        int paints = 0;
        PaintCounter counter(b.w->StatusBar1, &paints);
        QTemporaryDir dir;
        RunPacedFlash(b, dir);
        if (QTest::currentTestFailed())
            return;
        const int atWritePass = paints;
        const QString writing = b.w->StatusBar1->currentMessage();
        QVERIFY(RunUntil([&] { return b.w->StatusBar1->currentMessage() != writing; }, JobTimeoutMs));
        QCOMPARE(paints, atWritePass);
        b.w->ToolButton15->click();
        QVERIFY(b.waitEnds(3));
        QCOMPARE(b.watch.ends().last(), JobEnd::Interrupted);
        QTRY_VERIFY(paints > atWritePass);
    }

    // Настройка → Связь during a flash asks first, naming the job; No leaves the flash to end well, Yes
    // cuts it and says what the panel may hold.
    void settingsDuringAFlash_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void settingsDuringAFlash() {
        QFETCH(bool, cut);
        Bench b(PacedLine, false);
        QTemporaryDir dir;
        RunPacedFlash(b, dir);
        if (QTest::currentTestFailed())
            return;
        // Yes: the dialog opens after the probe, and is left with "Выйти".
        const auto question =
            cut ? modal::ClickButton(QStringLiteral("&Yes"),
                                     [](QWidget*) { modal::ClickButton(QStringLiteral("Выйти")); })
                : modal::ClickButton(QStringLiteral("&No"));
        b.w->N5->trigger();
        QVERIFY(question->answered);
        QCOMPARE(question->text, Texts::ProbeCutsJob(Texts::JobFlash()));
        QVERIFY(b.waitEnds(2));
        if (!cut) {
            QCOMPARE(b.watch.ends().at(1), JobEnd::Done);
            QVERIFY(!b.w.Log().contains(Texts::SearchingPorts()));
            QCOMPARE(ShownStatus(*b.w).text, QStringLiteral("Прошивка: Операция успешно завершена."));
            return;
        }
        QCOMPARE(b.watch.ends().at(1), JobEnd::Interrupted);
        const QStringList log = b.w.Log();
        const QString state = Texts::JobCutShort(Texts::JobFlash(), Texts::FirmwareMayBePartial());
        QVERIFY2(log.indexOf(state) > log.indexOf(Texts::Interrupted()), qPrintable(log.join('\n')));
        QVERIFY(log.indexOf(Texts::Interrupted()) >= 0);
        QVERIFY(log.indexOf(Texts::SearchingPorts()) > log.indexOf(state));
    }

    // A name stored with the padding space of an even length shows without it, in the table and the plan
    // lists; the panel keeps it as it is.
    void namesAsTyped() {
        Bench b({"--empty", "--files", "1"}, false);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QCOMPARE(b.w->Files->Cell(1, 1), QStringLiteral("ПЛАН 000.YP1"));
        QCOMPARE(b.w->Constants->ComboBox2->itemText(0), QStringLiteral("ПЛАН 000.YP1"));
        QCOMPARE(b.w->Constants->ComboBox3->itemText(0), QStringLiteral("ПЛАН 000.YP1"));
        QCOMPARE(b.sim.stop(), 0);
        QCOMPARE(Text(SimState::Files(b.sim.state()).first().name), QStringLiteral("ПЛАН 000.YP1 "));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstPanelGlance>(argc, argv);
}
#include "tst_panel_glance.moc"
