#pragma once

#include <QString>

enum class MessageIcon { None, Error, Warning, Information, Question };

// Where the program's message boxes go: a real box in the window, stderr in the tool, a recorder in tests.
// Called on the thread that owns the tables.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
};
