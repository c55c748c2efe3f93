#pragma once

#include <iosfwd>

// Puts /dev/null, opened for reading only, in the place of a closed standard
// input, output or error. A file opened later would otherwise take the
// number and receive what was meant for the closed stream; this way writes
// still fail (EBADF) and the commands can tell the output never arrived.
void HoldClosedStandardStreams();

// stderr as a C++ stream, made on first use and unbuffered like std::cerr.
// The program includes no <iostream>: its standard streams would be made at
// every start, and with them the C++ locale, which the window never needs.
std::ostream& StandardError();
