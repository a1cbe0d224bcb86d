// Drawing with the terminal's cursor-up and erase sequences (on Windows once the console is told to take
// them; where it will not, no progress is drawn).
#include "cli/workshop/progress.h"

#include <cstdio>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

void Write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool TerminalTakesSequences() {
#ifdef Q_OS_WIN
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Adding the flag to the mode just read keeps the console's other settings. GetConsoleMode
    // fails when stderr is a file or a pipe, and the constructor then leaves drawing off.
    return GetConsoleMode(err, &mode) && SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return true;
#endif
}

} // namespace

WorkshopProgress::WorkshopProgress(int lines, bool enabled)
    : texts_(lines), enabled_(enabled && TerminalTakesSequences()) {}

WorkshopProgress::~WorkshopProgress() {
    Clear();
}

void WorkshopProgress::Set(int line, const QString& text) {
    if (line >= 0 && line < texts_.size())
        texts_[line] = text;
}

void WorkshopProgress::Redraw(qint64 nowMs, bool force) {
    if (!enabled_ || (!force && last_ && nowMs - *last_ < RedrawMs))
        return;
    last_ = nowMs;
    QString out;
    // The cursor rests on the line below the last one drawn, so going up drawn_ lines reaches the
    // first. Nothing is sent at 0, because terminals take a count of 0 as 1.
    if (drawn_ > 0)
        out += QStringLiteral("\x1b[%1A").arg(drawn_);
    // The erase after the text removes the tail of a longer earlier line.
    for (const QString& text : texts_)
        out += QLatin1Char('\r') + text + QStringLiteral("\x1b[K\n");
    drawn_ = int(texts_.size());
    Write(out);
}

void WorkshopProgress::Note(const QString& text) {
    Clear();
    Write(text + QLatin1Char('\n'));
    // Handing back the last drawing's time leaves the interval of unforced redraws where it was.
    if (enabled_)
        Redraw(last_.value_or(0), true);
}

void WorkshopProgress::Clear() {
    if (drawn_ == 0)
        return;
    Write(QStringLiteral("\x1b[%1A\r\x1b[J").arg(drawn_));
    drawn_ = 0;
}
