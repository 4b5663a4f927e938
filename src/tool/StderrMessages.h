#pragma once

#include "MessageSink.h"

#include <QTextStream>

// The tool's message boxes: one line each on stderr, marked with the kind of icon the box would show.
class StderrMessages : public MessageSink {
public:
    void showMessage(const QString& text, MessageIcon icon) override {
        QTextStream err(stderr);
        switch (icon) {
        case MessageIcon::Error:
            err << "error: ";
            break;
        case MessageIcon::Warning:
            err << "warning: ";
            break;
        case MessageIcon::None:
        case MessageIcon::Information:
        case MessageIcon::Question:
            break;
        }
        err << text << '\n';
        ++m_count;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};
