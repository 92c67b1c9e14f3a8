#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace quorbit {

class Prompt;

// The program's application object. Every event passes through its `notify`, the last
// place an exception thrown by a handler can be caught before it would end the program:
// there it is logged, shown as a screen action's failure is shown (through the prompt,
// when one is set) and the program goes on. The handlers run their steps inside
// RunAction themselves; this is only the net under them.
class ProgramApplication : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);

    // The prompt that shows an exception caught here; none: only logged.
    void setPrompt(Prompt* prompt) { m_prompt = prompt; }
    // Told of each exception caught here, with its text (the tests fail on it).
    std::function<void(const QString& text)> exceptionCaught;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompt* m_prompt = nullptr;
};

}  // namespace quorbit
