#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// The one place that registers the windows of every screen library, so that the
// main menu and the lower layers open them by class name.
void RegisterScreens(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
