#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace quorbit {

// The key a button's caption names ("Grabar(F3)", "Imprimir(F4)"), pressed anywhere
// in the window, clicks the button: a shortcut of the window and of every control in
// it (a dialog over the window keeps its own keys).
struct CaptionKey {
    int key = 0;
    QPushButton* button = nullptr;
    // The exit of the box the cursor is in, run first as a click that takes the cursor
    // away from it would; false (the box refused, the cursor stays) stops the key.
    // Unset: the key clicks without asking the box.
    std::function<bool()> boxAccepted;
    // What the key does while the button is hidden; unset: nothing. A hidden or
    // disabled button is never clicked.
    std::function<void()> whenHidden;
};

// Binds each key to its button on `window`.
void BindCaptionKey(QWidget* window, CaptionKey key);

// What a bound key does: the box checked, then the button clicked (or the hidden
// button's step run). For a window that routes its keys itself.
void PressCaptionKey(const CaptionKey& key);

}  // namespace quorbit
