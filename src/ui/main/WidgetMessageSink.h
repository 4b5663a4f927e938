#pragma once

#include "MessageSink.h"

class QWidget;

// Message boxes of the window: OK button, the icon asked for, the program title as caption.
class WidgetMessageSink : public MessageSink {
public:
    explicit WidgetMessageSink(QWidget* owner = nullptr)
        : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    void showMessage(const QString& text, MessageIcon icon) override;

private:
    QWidget* m_owner;
};
