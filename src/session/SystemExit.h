#pragma once

namespace quorbit {

class Tfdatamodulo;

// The one way out of the program: the exit audit row, every connection closed, and
// the application told to end.
void LeaveSystem(Tfdatamodulo& dm);

}  // namespace quorbit
