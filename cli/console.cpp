// Writing to the standard streams without Qt's locale guesses: UTF-8 bytes, flushed at once.
#include "cli/console.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#define NOMINMAX
#include <windows.h>
#endif

namespace {

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void PrepareConsole() {
#ifdef Q_OS_WIN
    SetConsoleOutputCP(CP_UTF8);
#endif
}

bool StderrIsTerminal() {
#if defined(Q_OS_UNIX)
    return ::isatty(STDERR_FILENO) == 1;
#elif defined(Q_OS_WIN)
    return _isatty(_fileno(stderr)) != 0;
#else
    return false;
#endif
}

void WriteStdout(const QString& text) {
    Write(stdout, text);
}

void ErrorStream::Line(const QString& text) {
    ClearProgress();
    Write(stderr, text + QLatin1Char('\n'));
}

void ErrorStream::Progress(const QString& text) {
    if (shown_ > 0 && text == shownText_)
        return;
    shownText_ = text;
    // Carriage return and blanks over the rest: no escape sequences, so any console shows it.
    QString line = QLatin1Char('\r') + text;
    if (text.size() < shown_)
        line += QString(shown_ - text.size(), QLatin1Char(' '));
    shown_ = text.size();
    Write(stderr, line);
}

void ErrorStream::ClearProgress() {
    if (shown_ == 0)
        return;
    Write(stderr, QLatin1Char('\r') + QString(shown_, QLatin1Char(' ')) + QLatin1Char('\r'));
    shown_ = 0;
}
