// What stops a command before any port is opened: a command line the program cannot run, or a file named on
// it that no panel could take. The text of either is one line for stderr.
#pragma once

#include <QString>

#include <stdexcept>

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class RefusedFile : public std::runtime_error {
public:
    explicit RefusedFile(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
