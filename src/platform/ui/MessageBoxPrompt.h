#pragma once

#include "platform/Prompt.h"

namespace quorbit {

// Message boxes of Qt Widgets.
class MessageBoxPrompt : public Prompt {
public:
    void message(const QString& text, Kind kind) override;
    bool confirm(const QString& text) override;
    bool askText(const QString& text, QString& value, bool secret) override;
};

}  // namespace quorbit
