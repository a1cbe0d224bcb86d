// Files and bytes the tests hand the program: the same on every run, so a failure can be run again.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

// Bytes that no two seeds share.
inline QByteArray RandomBytes(int size, quint32 seed = 7) {
    QByteArray out(size, '\0');
    QRandomGenerator rng(seed);
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

// The path written, or empty when the file could not be written whole.
inline QString WriteFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() ? path : QString();
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    return WriteFile(dir.filePath(name), content);
}

// A JSON file the program wrote (a backup, say); empty when it cannot be read.
inline QJsonObject ReadJsonObject(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}
