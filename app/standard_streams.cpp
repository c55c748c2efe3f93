/*
 * Fills closed descriptors among 0 to 2 with /dev/null, and offers descriptor 2 as a stream
 * flushed after each output.
 */
#include "app/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <ostream>

#include "support/descriptor_output.h"

void HoldClosedStandardStreams() {
    // Lowest first: with 0 and 2 closed, 2 gets its own number only once 0 is taken.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the ones below are open by now.
        const int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (held != stream && held != -1) close(held);
    }
}

namespace {

struct UnbufferedStream : std::ostream {
    explicit UnbufferedStream(std::streambuf* buffer) : std::ostream(buffer) { setf(std::ios::unitbuf); }
};

}  // namespace

std::ostream& StandardError() {
    // Made before the stream that points to it, so destroyed after it.
    static DescriptorOutput buffer(STDERR_FILENO);
    static UnbufferedStream stream(&buffer);
    return stream;
}
