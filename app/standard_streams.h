#pragma once

// Puts /dev/null, opened for reading only, in the place of a closed standard
// input, output or error. A file opened later would otherwise take the
// number and receive what was meant for the closed stream; this way writes
// still fail (EBADF) and the commands can tell the output never arrived.
void HoldClosedStandardStreams();
