// Files that never replace another: created exclusively under a name of their own, retried under the next
// name when one is taken, written whole and synced before the name is reported.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Creates the first free name of nameFor(0), nameFor(1), ... (full paths; an empty one: no more to try)
// with `bytes` in it. nullopt with
// the reason in the user's words (naming the file) when it cannot be created or written; a file this call
// created and could not fill is removed again, never left half-written under a name that another takes.
std::optional<QString> WriteNewFile(const std::function<QString(int attempt)>& nameFor,
                                    const QByteArray& bytes, QString* error);
