// The program's output: results on stdout, messages and the progress line on stderr, always UTF-8.
#pragma once

#include <QString>

// Windows consoles take UTF-8 only when told; elsewhere nothing to do.
void PrepareConsole();
bool StderrIsTerminal();

void WriteStdout(const QString& text);

// stderr with one progress line that other lines push aside.
class ErrorStream {
public:
    // One message line; the progress line, if shown, is wiped first and drawn again at the next update.
    void Line(const QString& text);
    void Progress(const QString& text);
    void ClearProgress();

private:
    qsizetype shown_ = 0; // characters of the progress line now on the screen
    QString shownText_;   // that line, which is not written again unchanged
};
