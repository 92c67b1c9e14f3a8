#pragma once

#include <functional>

class QWidget;

namespace quorbit {

// Calls `activated` each time the window becomes the active one: inside the main
// window's MDI area when its frame becomes the active child (the frame, not the
// window, receives the activation), and on its own when it is activated as a window.
// A call that comes while the previous one still runs is dropped (a message box shown
// by it would activate the window again).
void OnWindowActivated(QWidget* window, std::function<void()> activated);

}  // namespace quorbit
