#include "app/ScreenCatalogue.h"

#include "session/ui/ChildWindows.h"

namespace quorbit {

void RegisterScreens(WindowRegistry& registry, Tfdatamodulo& dm)
{
    RegisterSessionWindows(registry, dm);
}

}  // namespace quorbit
